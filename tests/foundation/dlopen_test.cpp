// The exported C interface as an add-on sees it: a shared object linked with
// no Dravex library is loaded with dlopen, resolves GALLOC, GFREE and _WINMSG
// against the core library of this process and reaches the installed host.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "support/scripted_host.h"

namespace dvx {
namespace {

TEST(AddonInterface, ProbeLinkedWithoutDravexResolvesTheExports) {
    void* library = ::dlopen(DRAVEX_ADDON_PROBE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    using ProbeFn = int (*)();
    auto probe = reinterpret_cast<ProbeFn>(::dlsym(library, "dvxProbeRun"));
    ASSERT_NE(probe, nullptr) << ::dlerror();
    EXPECT_EQ(probe(), 0) << "1: GALLOC gave null, 2: not zero-filled, 3: write lost";
    ASSERT_EQ(test::testHost().messages.size(), 1u);
    EXPECT_EQ(test::testHost().messages[0].text, "probe 7");
    EXPECT_EQ(test::testHost().messages[0].style, DVX_MB_OK);
    ::dlclose(library);
}

}  // namespace
}  // namespace dvx
