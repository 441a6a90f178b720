/*
 * Reads and writes the "U" records of the neural net block. The family callback passes lines
 * starting with U to the reader, which fills the block's NeuralNetRecord, finishes the line and
 * then has the network initialised from the values read. The writer emits just the UP form, so a
 * block read from Up or Ul is saved as UP.
 */
#include "files/neural_net_records.h"
#include "files/load_state.h"
#include "files/block_record_families.h"

#include "blocks/neural_net.h"
#include "files/file_lexer.h"
#include "files/file_sink.h"

namespace dvx {
namespace {

bool lastReadWasLineEnd(const FileLexer& lex) {
    const std::size_t pos = lex.position();
    return pos > 0 && pos <= lex.size() && lex.slice(pos - 1, pos) == "\n";
}

// A last field may have consumed the line's "\n" already; skipping then would lose the following
// record.
void finishLine(FileLexer& lex) {
    if (!lastReadWasLineEnd(lex)) lex.skipLine();
}

// Tests what ended the last field read, so it is meaningful only after a field has been read.
bool lineGoesOn(const FileLexer& lex) { return lex.ended() != '\n' && lex.ended() != kEndOfFile; }

void readUP(FileLexer& lex, NeuralNetRecord& r) {
    std::int16_t* counts[] = {&r.patternInputs, &r.outputNeurons, &r.categoryCount, &r.hiddenLayers,
                              &r.neuronsPerLayer};
    // Once a field ends the line, the remaining ones keep their values: "UP=2,1,0,1,4" sets the
    // five counts and leaves the rates, flags, epochs and method alone.
    bool more = true;
    for (std::int16_t* field : counts) {
        if (!more) return;
        *field = lex.readInt16();
        more = lineGoesOn(lex);
    }
    for (double* field : {&r.learnRate, &r.rate2, &r.weightRange}) {
        if (!more) return;
        *field = lex.readReal();
        more = lineGoesOn(lex);
    }
    for (std::uint8_t* field : {&r.saveAtEnd, &r.learn, &r.readAtStart}) {
        if (!more) return;
        *field = static_cast<std::uint8_t>(lex.readInt16());
        more = lineGoesOn(lex);
    }
    if (!more) return;
    r.maxEpochs = lex.readInt16();
    if (lineGoesOn(lex)) r.learningMethod = lex.readInt16();
}

void readUp(FileLexer& lex, NeuralNetRecord& r) {
    // Here the method comes first and there is no category count; categoryCount, the three flags
    // and maxEpochs keep what the record held.
    std::int16_t* counts[] = {&r.learningMethod, &r.patternInputs, &r.outputNeurons, &r.hiddenLayers,
                              &r.neuronsPerLayer};
    for (std::int16_t* field : counts) *field = lex.readInt16();
    for (double* field : {&r.learnRate, &r.rate2, &r.weightRange}) {
        if (!lineGoesOn(lex)) return;
        *field = lex.readReal();   // after the separator that ended the field before
    }
}

}  // namespace

bool readNeuralNetRecord(FileLexer& lex, Node* block, int second) {
    NeuralNetRecord* r = neuralNetRecord(block);
    if (!r) return false;
    switch (second) {
    case 'l':
        r->learn = 1;
        break;
    case 'P':
    case 'p':
        // Without "=" no field is read and the network isn't initialised; the rest of the line is
        // dropped.
        if (lex.peek() != '=') break;
        lex.get();
        if (second == 'P') {
            readUP(lex, *r);
            finishLine(lex);
            initNeuralNet(block);
        } else {
            readUp(lex, *r);
            finishLine(lex);
            initNeuralNetIfMissing(block);
        }
        return true;
    default:
        break;
    }
    finishLine(lex);
    return true;
}

void writeNeuralNetRecords(FileSink& out, const Node* block) {
    const NeuralNetRecord* r = neuralNetRecord(block);
    if (!r) return;
    // The field order must match readUP, which assigns values purely by position. The method goes
    // last here, unlike in Up.
    out.text("UP=").integer(r->patternInputs).ch(',').integer(r->outputNeurons).ch(',')
        .integer(r->categoryCount).ch(',').integer(r->hiddenLayers).ch(',').integer(r->neuronsPerLayer)
        .ch(',').real6(r->learnRate).ch(',').real6(r->rate2).ch(',').real6(r->weightRange).ch(',')
        .integer(r->saveAtEnd).ch(',').integer(r->learn).ch(',').integer(r->readAtStart).ch(',')
        .integer(r->maxEpochs).ch(',').integer(r->learningMethod).newline();
}

void registerNeuralNetRecordFamily() {
    registerBlockRecordFamily("neuralNet", {
        .read = [](LoadState& s, Node* block, int first, int second) {
            return first == 'U' && readNeuralNetRecord(s.lex, block, second);
        },
        .write = [](FileSink& out, const Node* block) {
            writeNeuralNetRecords(out, block);
            return false;
        },
    });
}

}  // namespace dvx
