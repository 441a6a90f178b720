// libFuzzer target: any bytes read as a level-4 MAT-file and as a text
// matrix file must end without a crash, a hang or memory beyond what the
// input's sizes allow; every matrix read has elements within its shape and
// sizes a block can hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "blocks/linear_matrix_files.h"
#include "numerics/matrix.h"

namespace {

void check(const dvx::SystemMatrixRead& read) {
    for (const dvx::OwnedMatrix& m : read.abcd) {
        if (!m) continue;
        const int rows = dvx::matRows(m.get());
        const int cols = dvx::matColumns(m.get());
        if (rows < 1 || cols < 1 || static_cast<long>(rows) * cols > dvx::kMaxTextMatrixElements) std::abort();
        volatile double sum = 0;
        for (int i = 0; i < rows * cols; ++i) sum = sum + dvx::matElement(m.get(), i);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check(dvx::readMatFileBytes(bytes));
    check(dvx::readMatrixText(bytes));
    return 0;
}
