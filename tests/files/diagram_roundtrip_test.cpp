// Save -> open -> save gives the same bytes and the same model, for
// generated diagrams of every block type, compounds, vectors, variables,
// control connectors, rotated blocks and awkward texts; and saving never
// loses the old file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "engine/sim_settings.h"
#include "file_test_support.h"
#include "files/diagram_font.h"
#include "files/diagram_reader.h"
#include "files/diagram_writer.h"
#include "model/util/safe_file_replace.h"
#include "model/blocks.h"
#include "model/catalogue/catalogue.h"
#include "model/connect.h"
#include "model/extensions.h"
#include "model/invariants.h"
#include "model/model_state.h"
#include "model/shell_state.h"
#include "model/variables.h"
#include <unistd.h>

namespace dvx {
namespace {

using test::testHost;

// Builds diagrams in memory or from text, saves them, loads the result and saves again, expecting
// the same bytes, and for the built ones the same model dump too. A second fixture saves to real
// files in a folder of its own, makes chosen stages of the replacement fail through
// replaceFaultHook(), and checks the file's contents, the modified mark and what is left in the
// folder. Hand-built diagrams must be complete, with names, sizes, wires and membership set,
// before the first save, since that text is the measure for everything after it.
Wart* input(const Node* b, int port) { return static_cast<Wart*>(b->inputs.items[port - 1]); }
Wart* output(const Node* b, int port) { return static_cast<Wart*>(b->outputs.items[port - 1]); }

class DiagramRoundTrip : public test::FileTest {
protected:
    // Takes grid cells and converts them to pixels. The check is an EXPECT because a fatal ASSERT
    // cannot be used in a function that returns a value.
    Node* place(const char* type, int gx, int gy) {
        const BlockType* t = findBlockType(type);
        EXPECT_NE(t, nullptr) << type;
        return createBlockOfType(t, gx * gridCellWidth(), gy * gridCellHeight());
    }
    // Saves, opens the text into a fresh model and checks bytes and model.
    void expectRoundTrip() {
        // The dump comes after saved(), since saving can itself change the model, as when a
        // button's state goes into its set value. Both are taken before clearDiagram() empties the
        // model. A failing ASSERT leaves this helper but not the test that called it.
        const std::string first = saved();
        const std::string model = test::dumpModel();
        clearDiagram();
        ASSERT_EQ(load(first), 1) << testHost().lastMessage();
        EXPECT_EQ(test::dumpModel(), model);
        EXPECT_EQ(saved(), first);
    }
};

// A diagram held at most 32,767 blocks: a longer chain could be neither
// built nor read. Ids past 16 bits are written and read as decimal text.
TEST_F(DiagramRoundTrip, AChainOfFortyThousandBlocksKeepsItsWires) {
    // One const and 39,999 gains make 40,000 blocks; the gain of step i gets id i + 1 and is fed
    // by id i.
    Node* previous = place("const", 0, 0);
    for (int i = 1; i < 40000; ++i) {
        // Stacked inside the diagram's area (a block beyond it is brought back).
        Node* gain = place("gain", (i % 40) * 6, (i / 40) % 90);
        ASSERT_NE(gain, nullptr) << i;
        connectWarts(output(previous, 1), input(gain, 1));
        previous = gain;
    }
    ASSERT_EQ(blockCount(), 40000);
    const std::string text = saved();
    EXPECT_NE(text.find("\nI.40000.i1=39999.o1"), std::string::npos);
    // 32768 is the first id that a signed 16-bit number cannot hold, so this wire crosses that
    // border.
    EXPECT_NE(text.find("\nI.32768.i1=32767.o1"), std::string::npos);
    expectRoundTrip();
    const Node* last = static_cast<Node*>(globalNodes().items[39999]);
    ASSERT_NE(input(last, 1)->source, nullptr);
    EXPECT_EQ(input(last, 1)->source->owner->id, 39999);
}

TEST_F(DiagramRoundTrip, EveryCatalogueTypeWithDistinctValues) {
    int n = 0;
    for (int pos = 0; pos < kMainCatalogueSize; ++pos) {
        const BlockType* t = &mainCatalogue()[pos];
        if (!isCreatableType(t)) continue;
        // Ten blocks to a row, 12 columns and 6 rows apart: n = 23 goes to column 36, row 12.
        Node* b = createBlockOfType(t, (n % 10) * 12 * gridCellWidth(), (n / 10) * 6 * gridCellHeight());
        ASSERT_NE(b, nullptr) << t->name;
        for (int i = 0; i < t->paramCount; ++i) {
            if (std::string(paramLabel(*t, i)) == "name") continue;
            // Writes the set half. Values fall by 1 from one index to the next, so two swapped
            // within a block would show, and multiples of 0.25 are exact in binary.
            b->params[t->paramCount + i] = 0.25 * (n + 1) - i;
        }
        if (b->kind == kKindPlot || b->kind == kKindComment || b->kind == kKindMeter) {
            b->rect.right = static_cast<std::int16_t>(b->rect.left + 20 * gridCellWidth());
            b->rect.bottom = static_cast<std::int16_t>(b->rect.top + 8 * gridCellHeight());
        }
        ++n;
    }
    // Guards against a loop that skips nearly every type and then passes with little tested.
    ASSERT_GT(n, 80);
    // Wire each block's first output to the next block's first free input.
    for (int i = 0; i + 1 < blockCount(); ++i) {
        Node* from = static_cast<Node*>(globalNodes().items[i]);
        Node* to = static_cast<Node*>(globalNodes().items[i + 1]);
        if (from->outputs.curSize && to->inputs.curSize && !input(to, 1)->source)
            connectWarts(output(from, 1), input(to, 1));
    }
    expectRoundTrip();
}

TEST_F(DiagramRoundTrip, CompoundsVectorsVariablesControlsRotationAndTexts) {
    Node* source = place("sinusoid", 1, 1);
    Node* compound = createBlock(&compoundBlockType(), 20 * gridCellWidth(), gridCellHeight(), 1, 1);
    setBlockName(compound, "inner \"loop\" \\ 1");
    sizeBlock(compound);
    // Members are placed by hand as the compound builder would.
    modelState().levelMembershipEnabled = false;
    Node* gain = place("gain", 3, 3);
    Node* integ = place("integrator", 9, 3);
    modelState().levelMembershipEnabled = true;
    for (Node* m : {gain, integ}) {
        m->parent = compound;
        m->flags |= kNodeMember;
        _ADDLISTMEMBER(compoundMembers(compound), m);
    }
    // Index 1 is the gain's set value, after its single working value.
    gain->params[1] = -2.5;
    // The signal runs from the source to the compound's input tab, on to the gain and integrator
    // inside, and out at the compound's output tab. connectWarts() joins an output to an input,
    // while linkWire() joins a compound's tab to the member's tab of the same direction.
    connectWarts(output(source, 1), input(compound, 1));
    linkWire(input(compound, 1), input(gain, 1));
    connectWarts(output(gain, 1), input(integ, 1));
    linkWire(output(integ, 1), output(compound, 1));
    Node* plot = place("plot", 40, 1);
    plot->rect.right = static_cast<std::int16_t>(plot->rect.left + 30 * gridCellWidth());
    plot->rect.bottom = static_cast<std::int16_t>(plot->rect.top + 20 * gridCellHeight());
    connectWarts(output(compound, 1), input(plot, 1));

    Node* sum = place("summingJunction", 1, 20);
    input(sum, 2)->label = '-';
    addControlConnector(sum);
    connectWarts(output(source, 1), input(sum, 1));
    connectWarts(output(source, 1), sum->control);
    // Rotation is more than the block's flag: each tab is flipped as well, as the reader does for
    // the inputs of a block with the R flag.
    sum->flags |= kNodeRotated;
    for (int p = 1; p <= sum->inputs.curSize; ++p) input(sum, p)->flags |= kWartFlipped;
    output(sum, 1)->flags |= kWartFlipped;
    sum->control->flags |= kWartFlipped;

    Node* writer = place("variable", 10, 20);
    setBlockName(writer, "x");
    sizeBlock(writer);
    connectWarts(output(sum, 1), input(writer, 1));
    // The two variables named x have no wire between them; the name is what joins them, so it must
    // be set before linking.
    linkVariableByName(writer);
    Node* reader = place("variable", 20, 20);
    setBlockName(reader, "x");
    sizeBlock(reader);
    linkVariableByName(reader);

    Node* bundle = place("scalarToVec", 1, 30);
    Node* unbundle = place("vecToScalar", 10, 30);
    connectWarts(output(source, 1), input(bundle, 1));
    connectWarts(output(bundle, 1), input(unbundle, 1));

    Node* comment = place("comment", 30, 30);
    comment->rect.right = static_cast<std::int16_t>(comment->rect.left + 40 * gridCellWidth());
    comment->rect.bottom = static_cast<std::int16_t>(comment->rect.top + 6 * gridCellHeight());
    // An inconsistency in the hand-made parts is caught here, before it could look like an error
    // of saving or loading.
    ASSERT_EQ(checkModelInvariants(), "");
    expectRoundTrip();
}

TEST_F(DiagramRoundTrip, KeptRecordsOfKindsNotBuiltYetAreWrittenBackUnchanged) {
    const std::string records =
        "N.1=\"plot\"*1x1*30x20\r\n"
        "pt=\"A \\\"title\\\"\"\r\npax=0\r\npf=S\r\npL.0=\"x\r\nsecond line\"\r\n"
        "N.2=\"comment\"*1x30*40x6\r\nC=\"line one\r\nline two\"\r\n"
        "N.3=\"transferFunction\"*50x1\r\nXg=2\r\nXn=\"1 \"\r\nXd=\"1 2 1 \"\r\nXi=\"1 \"\r\n"
        "N.4=\"userFunction\"*60x1\r\nn=\"lib.fn\"\r\nDP=26\r\nDLF[2]=\r\n1.5\r\n2.5\r\nDLi[1]=\r\n7\r\nDLc[8]=\r\n\"abcdefgh\"\r\n"
        "N.5=\"meter\"*1x60*20x8\r\nTt=1\r\nTw=0,0,10,\"lbl\"\r\n";
    ASSERT_EQ(load(test::fileHeader() + records), 1) << testHost().lastMessage();
    // The first save brings the input into the writer's form, so it is checked by fragments; from
    // then on, another load and save must repeat every byte.
    const std::string first = saved();
    // The plot's records are read into its record and written in their
    // order, which adds the defaults a new plot always writes (px, pc, pm).
    for (const char* fragment : {"pt=\"A \\\"title\\\"\"\r\npx=\"Time (sec)\"\r\npax=0\r\npf=S\r\npc=512\r\npm=10\r\npL.0=\"x\r\nsecond line\"\r\n",
                                 "C=\"line one\r\nline two\"\r\n", "Xd=\"1 2 1 \"\r\nXi=\"1 \"\r\n",
                                 "DLF[2]=\r\n1.5\r\n2.5\r\nDLi[1]=\r\n7\r\nDLc[8]=\r\n\"abcdefgh\"\r\n",
                                 "Tt=1\r\nTw=0,0,10,\"lbl\"\r\n"})
        EXPECT_NE(first.find(fragment), std::string::npos) << fragment;
    clearDiagram();
    ASSERT_EQ(load(first), 1);
    EXPECT_EQ(saved(), first);
}

class SaveDiagram : public test::FileTest {
protected:
    void SetUp() override {
        test::FileTest::SetUp();
        // The process id in the name keeps test programs running at the same time out of each
        // other's folder.
        dir = std::filesystem::temp_directory_path() / ("dvx-save-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        path = (dir / "d.dvx").string();
        std::ofstream(path, std::ios::binary) << "old contents";
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        test::FileTest::TearDown();
    }
    std::string contents() const {
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    // Counts the entries directly in the folder, so a temporary file left next to the diagram
    // makes it 2.
    std::size_t filesInDir() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir),
                                                      std::filesystem::directory_iterator()));
    }
    std::filesystem::path dir;
    std::string path;
};

TEST_F(SaveDiagram, ReplacesTheFileAndClearsModified) {
    createBlockOfType(findBlockType("gain"), 0, 0);
    setDiagramModified(true);
    ASSERT_TRUE(saveDiagram(path.c_str()));
    EXPECT_EQ(contents(), diagramFileText());
    EXPECT_FALSE(diagramModified());
    EXPECT_EQ(filesInDir(), 1u);
}

TEST_F(SaveDiagram, FailureAtAnyStageKeepsTheOldFileAndTheModifiedMark) {
    for (ReplaceStage stage : {ReplaceStage::createTemporary, ReplaceStage::write, ReplaceStage::flush}) {
        testHost().clear();
        setDiagramModified(true);
        // The hook returns true to let a stage go on and false to make it fail, so each round
        // stops at exactly one stage.
        replaceFaultHook() = [stage](ReplaceStage s) { return s != stage; };
        EXPECT_FALSE(saveDiagram(path.c_str()));
        EXPECT_EQ(contents(), "old contents");
        EXPECT_TRUE(diagramModified());
        EXPECT_TRUE(testHost().sawMessage("Can't write to file " + path));
        EXPECT_EQ(filesInDir(), 1u);   // no temporary file left behind
    }
}

TEST_F(SaveDiagram, RefusedRenameLeavesTheChangesInTheTemporaryFile) {
    setDiagramModified(true);
    // By the time of the rename the temporary file is complete and holds the only saved copy of
    // the changes. It is therefore kept, unlike after the earlier failures, and the message names
    // it.
    replaceFaultHook() = [](ReplaceStage s) { return s != ReplaceStage::rename; };
    EXPECT_FALSE(saveDiagram(path.c_str()));
    EXPECT_EQ(contents(), "old contents");
    EXPECT_TRUE(diagramModified());
    ASSERT_EQ(filesInDir(), 2u);
    EXPECT_TRUE(testHost().sawMessage("Can't write to file " + path + ". Changes saved in file " + path + ".tmp"));
}

// Saving through a symbolic link used to put a regular file in the link's
// place and leave the file it pointed to unchanged. The link must stay and
// its final target must get the new contents.
TEST_F(SaveDiagram, SavingThroughASymbolicLinkWritesItsTargetAndKeepsTheLink) {
    namespace fs = std::filesystem;
    struct LinkCase {
        const char* name;
        // A leading @ stands for the test folder, whose path is known only at run time: "@/d.dvx"
        // becomes that path followed by /d.dvx. Other texts are relative to the link's own folder.
        std::vector<std::pair<std::string, std::string>> links;   // link -> text, made in order
        const char* saveAs;                                        // the name saved to
        const char* target;                                        // the file that must change
    };
    // A link may be made before its target exists: one.dvx points to two.dvx, which is created
    // next, and sub/fresh.dvx appears only through the save.
    const LinkCase cases[] = {
        {"absolute link", {{"abs.dvx", "@/d.dvx"}}, "abs.dvx", "d.dvx"},
        {"relative link into a folder", {{"rel.dvx", "sub/t.dvx"}}, "rel.dvx", "sub/t.dvx"},
        {"chain of two links", {{"one.dvx", "two.dvx"}, {"two.dvx", "sub/t.dvx"}}, "one.dvx", "sub/t.dvx"},
        {"link to a file not there yet", {{"new.dvx", "sub/fresh.dvx"}}, "new.dvx", "sub/fresh.dvx"},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir / "sub");
        std::ofstream(path, std::ios::binary) << "old contents";
        std::ofstream(dir / "sub/t.dvx", std::ios::binary) << "old contents";
        for (const auto& [link, text] : c.links) {
            std::string to = text[0] == '@' ? dir.string() + text.substr(1) : text;
            fs::create_symlink(to, dir / link);
        }
        // The model is not cleared between cases, so it grows by one block each time and its text
        // differs from what the case before saved.
        createBlockOfType(findBlockType("gain"), 0, 0);
        setDiagramModified(true);
        ASSERT_TRUE(saveDiagram((dir / c.saveAs).string().c_str()));
        std::ifstream f(dir / c.target, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()),
                  diagramFileText());
        // The link's own text is compared too, so replacing it by a link with another path to the
        // same file would be noticed.
        for (const auto& [link, text] : c.links) {
            ASSERT_TRUE(fs::is_symlink(dir / link)) << link;
            EXPECT_EQ(fs::read_symlink(dir / link).string(),
                      text[0] == '@' ? dir.string() + text.substr(1) : text);
        }
        // No temporary file stays behind anywhere.
        std::size_t files = 0;
        // The search goes into subfolders because the link and its target can lie in different
        // ones.
        for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it)
            if (it->path().string().find(".tmp") != std::string::npos) ++files;
        EXPECT_EQ(files, 0u);
        EXPECT_FALSE(diagramModified());
    }
}

}  // namespace
}  // namespace dvx
