#include "app/headless_host.h"

#include <cstdio>

#include "app/message_loop.h"

namespace dvx {

int batchAnswer(unsigned style) {
    switch (style & DVX_MB_TYPEMASK) {
    case DVX_MB_OKCANCEL: return DVX_IDCANCEL;
    case DVX_MB_ABORTRETRYIGNORE: return DVX_IDABORT;
    case DVX_MB_YESNOCANCEL: return DVX_IDNO;
    case DVX_MB_YESNO: return DVX_IDNO;
    case DVX_MB_RETRYCANCEL: return DVX_IDCANCEL;
    default: return DVX_IDOK;
    }
}

const char* buttonName(int id) {
    switch (id) {
    case DVX_IDOK: return "OK";
    case DVX_IDCANCEL: return "Cancel";
    case DVX_IDABORT: return "Abort";
    case DVX_IDRETRY: return "Retry";
    case DVX_IDIGNORE: return "Ignore";
    case DVX_IDYES: return "Yes";
    case DVX_IDNO: return "No";
    default: return "?";
    }
}

int HeadlessHost::messageBox(const char* text, unsigned style) {
    const int answer = batchAnswer(style);
    if ((style & DVX_MB_TYPEMASK) == DVX_MB_OK)
        std::fprintf(stderr, "Dravex: %s\n", text);
    else
        std::fprintf(stderr, "Dravex: %s [answered: %s]\n", text, buttonName(answer));
    return answer;
}

void HeadlessHost::statusNote(const char* text) { std::fprintf(stderr, "Dravex: %s\n", text); }

bool HeadlessHost::pumpOneMessage() { return dispatchNextPostedCommand(); }

}  // namespace dvx
