// The neural net block's weight file (format in blocks/neural_net.h).
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "blocks/data_file.h"
#include "model/util/safe_file_replace.h"
#include "blocks/neural_net.h"
#include "dravex.h"
#include "engine/read_input.h"
#include "model/util/file_check.h"
#include "neurokit/neurokit.h"

namespace dvx {

namespace {

// Reads the text of a weight file: the optional header line, then numbers
// each followed by one separator character.
class WeightReader {
public:
    explicit WeightReader(std::string_view text) : text_(text) {}

    bool atEnd() const { return pos_ >= text_.size(); }
    int peek() const { return atEnd() ? -1 : static_cast<unsigned char>(text_[pos_]); }
    void skip() {
        if (!atEnd()) ++pos_;
    }

    // One header field: the text up to the next "," or line end, which is
    // consumed and returned in `ended`.
    std::string field(int& ended) {
        std::string out;
        while (!atEnd() && text_[pos_] != ',' && text_[pos_] != '\n' && out.size() < 64) out += text_[pos_++];
        while (!atEnd() && text_[pos_] != ',' && text_[pos_] != '\n') ++pos_;   // an overlong field
        ended = peek();
        skip();
        return out;
    }

    // A weight: blanks and line ends are skipped, then the number is read
    // and the one character after it consumed. False at the end of the
    // text or at something that is not a finite number.
    bool weight(float& out) {
        while (!atEnd() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' || text_[pos_] == '\n'))
            ++pos_;
        if (atEnd()) return false;
        char buffer[72];
        std::size_t n = 0;
        while (pos_ + n < text_.size() && n < sizeof buffer - 1) {
            const char c = text_[pos_ + n];
            if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E')) break;
            buffer[n] = c;
            ++n;
        }
        buffer[n] = '\0';
        char* end = nullptr;
        const double v = std::strtod(buffer, &end);
        if (n == 0 || end == buffer || !std::isfinite(v) || std::fabs(v) > 3.4e38) return false;
        pos_ += static_cast<std::size_t>(end - buffer);
        skip();   // the separator
        out = static_cast<float>(v);
        return true;
    }

    void skipLine() {
        while (!atEnd() && text_[pos_] != '\n') ++pos_;
        skip();
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

std::int16_t toInt16(const std::string& s) {
    const long v = std::strtol(s.c_str(), nullptr, 10);
    return static_cast<std::int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

// Reads the header after its "#" into `h`: the fields in the order they
// are written, each only while the line has not ended.
void readHeader(WeightReader& in, NeuralNetRecord& h) {
    int ended = ',';
    auto next = [&](auto assign) {
        if (ended != ',') return;
        assign(in.field(ended));
    };
    next([&](const std::string& f) { h.patternInputs = toInt16(f); });
    next([&](const std::string& f) { h.outputNeurons = toInt16(f); });
    next([&](const std::string& f) { h.categoryCount = toInt16(f); });
    next([&](const std::string& f) { h.hiddenLayers = toInt16(f); });
    next([&](const std::string& f) { h.neuronsPerLayer = toInt16(f); });
    next([&](const std::string& f) { h.learnRate = std::strtod(f.c_str(), nullptr); });
    next([&](const std::string& f) { h.rate2 = std::strtod(f.c_str(), nullptr); });
    next([&](const std::string& f) { h.weightRange = std::strtod(f.c_str(), nullptr); });
    next([&](const std::string& f) { h.saveAtEnd = static_cast<std::uint8_t>(toInt16(f)); });
    next([&](const std::string& f) { h.learn = static_cast<std::uint8_t>(toInt16(f)); });
    next([&](const std::string& f) { h.readAtStart = static_cast<std::uint8_t>(toInt16(f)); });
    next([&](const std::string& f) { h.maxEpochs = toInt16(f); });
    next([&](const std::string& f) { h.learningMethod = toInt16(f); });
    if (ended != '\n' && ended != -1) in.skipLine();
}

bool sameSetup(const NeuralNetRecord& a, const NeuralNetRecord& b) {
    return a.patternInputs == b.patternInputs && a.outputNeurons == b.outputNeurons &&
           a.categoryCount == b.categoryCount && a.neuronsPerLayer == b.neuronsPerLayer &&
           a.hiddenLayers == b.hiddenLayers && a.learningMethod == b.learningMethod;
}

std::string formatG(double v) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

}  // namespace

bool readWeightText(Node* block, std::string_view text, const char* name) {
    NeuralNetRecord* r = neuralNetRecord(block);
    if (!r) return false;
    WeightReader in(text);
    if (in.peek() == '#') {
        in.skip();
        NeuralNetRecord header = *r;
        readHeader(in, header);
        if (!sameSetup(header, *r)) {
            const std::string warning = std::string("Warning: `") + (name ? name : "") +
                                        "' neural net setup differs from block";
            reportBlockError(block, warning.c_str());
        }
    }
    // Without a network of the record's setup there is nothing the
    // weights could go into (its build failed and was reported).
    if (!neuralNetMatchesRecord(*r)) return false;
    const int h = neuralHiddenLayers(*r);
    std::vector<float> buffer;
    bool whole = true;
    for (int i = 0; i <= h; ++i) {
        const long n = neuralLinkWeights(*r, i);
        if (n <= 0 || n > NK_MAX_WEIGHTS) return false;
        buffer.resize(static_cast<std::size_t>(n));
        for (long k = 0; k < n; ++k) {
            if (!in.weight(buffer[k])) {
                // A short or damaged file: the links from here on keep the
                // weights they have.
                _DEBMSG("Weight file %s: link %d is incomplete", name ? name : "", i);
                return false;
            }
        }
        std::int16_t net = r->netNumber, link = static_cast<std::int16_t>(i);
        if (reportKitStatus(PUTLINK(&net, &link, buffer.data()))) whole = false;
    }
    return whole;
}

std::string weightText(Node* block) {
    NeuralNetRecord* r = neuralNetRecord(block);
    if (!r) return {};
    char header[256];
    std::snprintf(header, sizeof header, "#%d,%d,%d,%d,%d,%s,%s,%s,%d,%d,%d,%d,%d\n", r->patternInputs,
                  r->outputNeurons, r->categoryCount, r->hiddenLayers, r->neuronsPerLayer,
                  formatG(r->learnRate).c_str(), formatG(r->rate2).c_str(), formatG(r->weightRange).c_str(),
                  r->saveAtEnd, r->learn, r->readAtStart, r->maxEpochs, r->learningMethod);
    std::string out = header;
    if (!neuralNetMatchesRecord(*r)) return out;
    const int h = neuralHiddenLayers(*r);
    std::vector<float> buffer;
    for (int i = 0; i <= h; ++i) {
        const long n = neuralLinkWeights(*r, i);
        if (n <= 0 || n > NK_MAX_WEIGHTS) continue;
        buffer.assign(static_cast<std::size_t>(n), 0.0f);
        std::int16_t net = r->netNumber, link = static_cast<std::int16_t>(i);
        if (reportKitStatus(GETLINK(&net, &link, buffer.data()))) continue;
        for (float w : buffer) {
            out += formatG(w);
            out += ' ';
        }
        out += '\n';
    }
    return out;
}

bool transferWeights(Node* block, bool write) {
    NeuralNetRecord* r = neuralNetRecord(block);
    if (!r) return false;
    const std::string path = dataFilePath(block);
    const char* name = block->name ? block->name : "";
    if (write) {
        // Written whole beside the old file and renamed over it: a run
        // killed while saving leaves the old weights, never part of them.
        const ReplaceResult written = path.empty() ? ReplaceResult{} : replaceFileSafely(path, weightText(block));
        if (!written.ok) {
            // Nothing half-written is left behind, not even a temporary
            // file that could not be renamed.
            if (!written.temporaryPath.empty()) std::remove(written.temporaryPath.c_str());
            if (written.failedAt == ReplaceStage::createTemporary) _DEBMSG("Can't open file %s", name);
            else _DEBMSG("Can't write file %s", name);
            return false;
        }
        return true;
    }
    if (isFolderPath(path)) {
        _DEBMSG("Can't open file %s: %s", name, folderInsteadOfFileReason());
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (path.empty() || !in) {
        _DEBMSG("Can't open file %s", name);
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const bool whole = readWeightText(block, text, name);
    if (whole) r->weightsUnread = 0;
    return whole;
}

}  // namespace dvx
