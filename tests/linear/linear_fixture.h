// Fixture for the linear system block tests: the engine fixture with the
// linear routines registered, a private folder for matrix files, the
// committed reference data (tests/data/linear/reference.txt, written by
// SciPy: see make_fixtures.py there) and helpers to read a block's system.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <complex>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "blocks/linear_system.h"
#include "engine/engine_fixture.h"
#include "model/signal_record.h"
#include "model/util/list.h"
#include "numerics/matrix.h"

namespace dvx::test {

// A dense row-major matrix of the reference file.
struct Dense {
    int rows = 0;
    int cols = 0;
    std::vector<double> v;
    // Elements lie row by row, so with 3 columns (1, 2) is v[5]. The cast comes first so the
    // product is formed in size_t. There is no bounds check: r and c must be inside the matrix.
    double operator()(int r, int c) const { return v[static_cast<std::size_t>(r) * cols + c]; }
};

// The trailing slash matters, since callers append the file name directly.
inline std::string linearDataDir() { return std::string(DRAVEX_SOURCE_DIR) + "/tests/data/linear/"; }

inline const std::map<std::string, Dense>& reference() {
    // Parsed on the first call and then kept for the whole process, so the tests share one
    // read-only map.
    static const std::map<std::string, Dense> blocks = [] {
        std::map<std::string, Dense> out;
        std::ifstream in(linearDataDir() + "reference.txt");
        std::string name;
        Dense d;
        // Each block is a name, its two dimensions, then rows * cols numbers. The loop ends when
        // no further header can be read; a file that cannot be opened therefore gives an empty
        // map, which shows up as a failure in ref().
        while (in >> name >> d.rows >> d.cols) {
            d.v.resize(static_cast<std::size_t>(d.rows) * d.cols);
            for (double& x : d.v) in >> x;
            // A name that occurs twice keeps its last block.
            out[name] = d;
        }
        return out;
    }();
    return blocks;
}

inline const Dense& ref(const std::string& name) {
    auto it = reference().find(name);
    EXPECT_NE(it, reference().end()) << name;
    // EXPECT_NE does not end the test, so an unknown name still has to return something: a 0 x 0
    // matrix, static so that the reference stays valid. Check its size before indexing it.
    static const Dense empty;
    return it == reference().end() ? empty : it->second;
}

class LinearTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        registerLinearSystemRoutines();
        // Process id and test name together keep tests running in parallel processes out of each
        // other's folder.
        dir_ = std::filesystem::temp_directory_path() /
               ("dvx-linear-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        EngineTest::TearDown();
    }

    // A file in the private folder with these bytes; returns its path.
    std::string writeFile(const std::string& name, const std::string& bytes) const {
        const std::string path = (dir_ / name).string();
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before a caller opens the path.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string readBytes(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }

    static LinearSystemRecord* rec(Node* block) { return linearSystemRecord(block); }

    // A linear block reading `file`, loaded.
    static Node* systemFrom(const char* type, const std::string& file, int in = 1, int out = 1) {
        Node* b = make(type, in, out);
        // The block's name is the path of its file. Name and flag must be in place first, because
        // loadSystemFile gets nothing but the block.
        setBlockName(b, file.c_str());
        rec(b)->flags |= kLinearFromFile;
        loadSystemFile(b);
        return b;
    }

    static void setPolynomial(Node* b, double gain, const char* num, const char* den) {
        LinearSystemRecord* r = rec(b);
        // ~ widens its operand to int; the cast brings the mask back to 8 bits.
        r->flags &= static_cast<std::uint8_t>(~kLinearFromFile);
        r->gain = gain;
        parseCoefficientList(num, &r->numerator, CoefficientList::polynomial);
        parseCoefficientList(den, &r->denominator, CoefficientList::polynomial);
        // Comes last, as it works from the gain and the two lists stored above.
        realizeTransferFunction(b);
    }

    static Dense dense(const Matrix* m) {
        Dense d;
        if (!m) return d;
        d.rows = matRows(m);
        d.cols = matColumns(m);
        for (int r = 0; r < d.rows; ++r)
            for (int c = 0; c < d.cols; ++c) d.v.push_back(matGet(m, r, c));
        return d;
    }
    static std::vector<double> list(const DList& l) { return std::vector<double>(l.items, l.items + l.curSize); }

    // Ports count from 1, the record's elements from 0.
    static double output(Node* b, int port) { return signalRecord(b)->elems[port - 1].v.d; }

    // C (sI - A)^-1 B + D from input `in` to output `out` (0-based), by
    // complex Gaussian elimination.
    static std::complex<double> frequencyResponse(const LinearSystemRecord* r, std::complex<double> s,
                                                  int in = 0, int out = 0) {
        using C = std::complex<double>;
        // Without an A matrix there are no states: the response is the plain gain at every s.
        if (!r->a) return C(r->gain);
        const int n = matRows(r->a);
        // Augmented matrix: sI - A in the first n columns, the chosen column of B in the last.
        std::vector<C> m(static_cast<std::size_t>(n) * (n + 1));
        auto at = [&](int i, int j) -> C& { return m[static_cast<std::size_t>(i) * (n + 1) + j]; };
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) at(i, j) = (i == j ? s : C(0)) - matGet(r->a, i, j);
            at(i, n) = matGet(r->b, i, in);
        }
        for (int k = 0; k < n; ++k) {
            // Row exchange is needed even for harmless systems: A = [0 1; -2 -3] at s = 0 gives
            // the rows (0, -1) and (2, 3), whose first pivot is 0 until they are swapped. If s is
            // an eigenvalue of A, no usable pivot exists and the division below breaks down.
            int p = k;
            for (int i = k + 1; i < n; ++i)
                if (std::abs(at(i, k)) > std::abs(at(p, k))) p = i;
            for (int j = 0; j <= n; ++j) std::swap(at(k, j), at(p, j));
            for (int i = k + 1; i < n; ++i) {
                const C f = at(i, k) / at(k, k);
                for (int j = k; j <= n; ++j) at(i, j) -= f * at(k, j);
            }
        }
        std::vector<C> x(static_cast<std::size_t>(n));
        // Back substitution runs from the last row up, since each row needs the x[j] after it.
        for (int i = n - 1; i >= 0; --i) {
            C sum = at(i, n);
            for (int j = i + 1; j < n; ++j) sum -= at(i, j) * x[j];
            x[i] = sum / at(i, i);
        }
        C y = matGet(r->d, out, in);
        for (int j = 0; j < n; ++j) y += matGet(r->c, out, j) * x[j];
        return y;
    }

    // Polynomial (highest power first) at s.
    static std::complex<double> polynomialAt(const std::vector<double>& p, std::complex<double> s) {
        // Horner's scheme: {1, 3, 2} at s = 1 goes 1, 4, 6. An empty list gives 0.
        std::complex<double> v = 0;
        for (double c : p) v = v * s + c;
        return v;
    }

    std::filesystem::path dir_;
};

}  // namespace dvx::test
