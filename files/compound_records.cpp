// The compound block's records: "Ms" (the scroll state of the compound's
// own level, rescaled like pixels), "Mb" (the compound shows the picture
// named by its text) and "MB" (four int16 of the picture).
#include <cstdint>

#include "files/block_record_families.h"
#include "files/block_type_records.h"
#include "files/dib_file.h"
#include "files/file_sink.h"
#include "files/load_state.h"
#include "files/unknown_records.h"
#include "files/view_scroll.h"
#include "model/extensions.h"
#include "model/node.h"
#include "model/util/pool.h"

namespace dvx {
namespace {

// The six values stand as maximum, minimum, position, first horizontal and then vertical.
// writeCompoundRecords uses the same order, so a change here must be made there too.
void readCompoundScroll(LoadState& s, Node* compound) {
    ScrollState st;
    st.hMax = readCoordinate(s, CoordinateUnit::pixelX, "scroll range");
    st.hMin = readCoordinate(s, CoordinateUnit::pixelX, "scroll range");
    st.hPos = readCoordinate(s, CoordinateUnit::pixelX, "scroll position");
    st.vMax = readCoordinate(s, CoordinateUnit::pixelY, "scroll range");
    st.vMin = readCoordinate(s, CoordinateUnit::pixelY, "scroll range");
    st.vPos = readCoordinate(s, CoordinateUnit::pixelY, "scroll position");
    setStoredScroll(compound, st);
}

bool readCompoundRecord(LoadState& s, Node* block, int first, int second) {
    // Refusing before anything more is read lets readBlockTypeRecord keep the record verbatim with
    // the block.
    if (first != 'M' || !compoundExt(block)) return false;
    FileLexer& lex = s.lex;
    switch (second) {
    case 's':
        lex.get();   // "="
        readCompoundScroll(s, block);
        break;
    case 'b': {
        // The block's text must already be read, since it names the picture. With an empty text
        // the picture is null, yet showsPicture stays set.
        BlockFileExtras& extras = blockFileExtras(block);
        extras.showsPicture = true;
        // A repeated Mb record would otherwise leak the picture loaded by the earlier one.
        if (extras.picture) GFREE(extras.picture);
        extras.picture = block->name && block->name[0] ? loadDib(block->name) : nullptr;
        break;
    }
    case 'B': {
        lex.get();   // "="
        BlockFileExtras& extras = blockFileExtras(block);
        for (auto& v : extras.pictureCell) v = lex.readInt16();
        break;
    }
    }
    // The last number may have taken the line end as its terminator; the call then returns at once
    // and the next record stays unread.
    skipRestOfBlockTypeRecord(lex);
    return true;
}

bool writeCompoundRecords(FileSink& out, const Node* block) {
    if (!compoundExt(block)) return false;
    ScrollState st = storedScroll(block);
    out.text("Ms=").integer(st.hMax).ch(',').integer(st.hMin).ch(',').integer(st.hPos)
        .ch(',').integer(st.vMax).ch(',').integer(st.vMin).ch(',').integer(st.vPos)
        .newline();
    const BlockFileExtras* extras = findBlockFileExtras(block);
    // The test is on showsPicture and not on the picture, so a block whose text was empty at load
    // still gets both records back.
    if (extras && extras->showsPicture) {
        out.text("Mb").newline();
        out.text("MB=").integer(extras->pictureCell[0]).ch(',')
            .integer(extras->pictureCell[1]).ch(',').integer(extras->pictureCell[2])
            .ch(',').integer(extras->pictureCell[3]).newline();
    }
    // False tells writeBlockTypeRecords that nothing is superseded, so the records kept verbatim
    // all follow.
    return false;
}

}  // namespace

void registerCompoundRecordFamily() {
    registerBlockRecordFamily("compound", {.read = readCompoundRecord, .write = writeCompoundRecords});
}

}  // namespace dvx
