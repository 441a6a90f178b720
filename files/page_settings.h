// Page margins of printing, in inches; saved with the diagram (header
// record "PM": right, left, top, bottom).
#pragma once

namespace dvx {

struct PageSettings {
    double rightMargin = 1.0;
    double leftMargin = 1.0;
    double topMargin = 1.0;
    double bottomMargin = 1.0;
};

PageSettings& pageSettings();
void resetPageSettings();

}  // namespace dvx
