// Pictures of compound blocks as the canvas reads them from the loaded
// bitmap: any bytes, any claimed size within them. Bytes that start like
// a .bmp file ("BM") take the whole way a picture file takes: the picture
// file reader, then the canvas's reading of the block it made.
// Run: scripts/fuzz.sh fuzz_canvas_picture fuzz/corpus/fuzz_dib_file -- -max_len=70000 -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "dravex.h"
#include "files/dib_file.h"
#include "fuzz/fuzz_scratch.h"
#include "model/util/pool.h"
#include "ui/canvas/block_face.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        static const std::string path = dvx::fuzz::scratchPath("picture", ".bmp");
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return 0;
        std::fwrite(data, 1, size, f);
        std::fclose(f);
        void* picture = dvx::loadDib(path.c_str());
        if (!picture) return 0;
        QImage img = dvx::ui::pictureFromPackedDib(picture, dvx::poolBlockSize(picture));
        (void)img;
        GFREE(picture);
        return 0;
    }
    QImage img = dvx::ui::pictureFromPackedDib(data, static_cast<std::uint32_t>(size));
    (void)img;
    return 0;
}
