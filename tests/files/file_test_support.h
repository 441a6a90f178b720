// Shared set-up of the diagram file tests: a fresh model and fresh file
// settings per test, loading from text inside a recovery point, and a
// canonical text dump of the model to compare diagrams by.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/scripted_host.h"

namespace dvx::test {

class FileTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // loadDiagramFromText inside a recovery point; -1 when it unwound.
    int load(const std::string& text, bool addMode = false);
    // The text a save writes now.
    std::string saved() const;
    // Deletes every block (a New without questions).
    void clearDiagram();
};

// One line per block: id, type, kind, flags, rectangle, name, set values,
// tab counts, parent, members, per input its source, label and vector
// mark, the control connector's source, and the kept file records.
std::string dumpModel();

// A header with version `version` and nothing else.
std::string fileHeader(const char* version = "1.500");

}  // namespace dvx::test
