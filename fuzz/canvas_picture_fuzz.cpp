// Pictures of compound blocks as the canvas reads them from the loaded
// bitmap: any bytes, any claimed size within them.
// Run: build/bin/fuzz_canvas_picture -max_len=70000 -max_total_time=60
#include <cstddef>
#include <cstdint>

#include "ui/canvas/block_face.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QImage img = dvx::ui::pictureFromPackedDib(data, static_cast<std::uint32_t>(size));
    (void)img;
    return 0;
}
