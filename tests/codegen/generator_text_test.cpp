// The generated C text: the naming rules, the inlining and variable rules,
// the tables of state, delay and linear blocks, the method message and the
// step function's name.
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "blocks/linear_system.h"
#include "codegen/code_generator.h"
#include "engine/compiled_run.h"
#include "model/catalogue/block_behavior.h"
#include "model/catalogue/c_form.h"
#include "numerics/matrix.h"
#include "engine/engine_fixture.h"
#include "model/blocks.h"
#include "model/shell_state.h"

namespace dvx::test {
namespace {

// Builds small diagrams in memory, generates the C for them and looks for pieces of text in the
// result. The usual path is to create and set blocks, wire them to a plot made by shownPlot, call
// code() and search the returned string. The pieces include line breaks and blanks, so a change in
// the layout of the generated text fails here even when the C means the same. The host's message
// log outlives a single generation, so a test that generates twice clears it in between.
class GeneratorText : public EngineTest {
protected:
    static bool contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
    // A plot whose window exists (a view shows it).
    static Node* shownPlot(int inputs) {
        Node* p = make("plot", inputs);
        p->window = 1;
        return p;
    }
    static std::string code(const char* name = "model.c") { return generatedCode(name); }
};

TEST_F(GeneratorText, NamesAndNumbers) {
    struct Case { const char* text; const char* identifier; };
    // A leading digit gets an underscore before it, since a C identifier cannot start with one.
    // Characters that C does not allow become underscores, so 2nd-order gives _2nd_order.
    for (const Case& k : {Case{"my model", "my_model"}, Case{"2nd-order", "_2nd_order"}, Case{"a.b/c", "a_b_c"},
                          Case{"x", "x"}})
        EXPECT_EQ(cIdentifier(k.text), k.identifier);
    EXPECT_EQ(cIdentifier(std::string(70, 'a')).size(), 63u);
    struct Number { double v; const char* text; };
    // Whole values keep a trailing point so that C reads them as double and never divides them as
    // integers. 1e+20 needs none, as its exponent already makes it a double constant.
    for (const Number& k : {Number{2, "2."}, Number{0.5, "0.5"}, Number{-3, "-3."}, Number{1e20, "1e+20"},
                            Number{1e-7, "1e-07"}})
        EXPECT_EQ(cNumber(k.v), k.text);
}

TEST_F(GeneratorText, DiagramWithoutStateBlocks) {
    Node* c = make("const");
    wire(c, shownPlot(1));
    const std::string text = code();
    // Without integrators the tables are still written, with one element each, because standard C
    // has no arrays of size zero.
    EXPECT_TRUE(contains(text, "DOUBLE derivIn[]={\n0\n};\nDOUBLE integOut0[]={\n0\n};\nDOUBLE integOut1[]={\n0\n};\n"
                               "DOUBLE *integOut=integOut0;\nINTEG_LIMIT integLimit[1];\n"))
        << text;
    EXPECT_TRUE(contains(text, "double T,Zed;\n\n"));
    EXPECT_TRUE(contains(text, "/*** Dravex Automatic Code Generator ***/\n/*  Output for "));
    // The date: the 24-character calendar form, then " */".
    EXPECT_TRUE(std::regex_search(text, std::regex(" at [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4} \\*/\n")));
    EXPECT_TRUE(contains(text, "\n#include \"math.h\"\n#include \"cgen.h\"\n"));
}

TEST_F(GeneratorText, SingleUsesAreInlined) {
    Node* c = make("const");
    setParam(c, 0, 2);
    Node* g = make("gain");
    setParam(g, 0, 3);
    wire(c, g);
    Node* p = shownPlot(1);
    wire(g, p);
    const std::string text = code();
    EXPECT_TRUE(contains(text, "(2.*3.));\n")) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex(" plot1\\(\\(2\\.\\*3\\.\\)\\);\n"))) << text;
    EXPECT_FALSE(contains(text, "DOUBLE t")) << text;
}

TEST_F(GeneratorText, SharedConstIsInlinedAndSharedSumGetsAVariable) {
    Node* c = make("const");
    setParam(c, 0, 2);
    Node* g1 = make("gain");
    setParam(g1, 0, 3);
    Node* g2 = make("gain");
    setParam(g2, 0, 4);
    wire(c, g1);
    wire(c, g2);
    Node* sum = make("summingJunction");
    wire(g1, sum, 1);
    wire(g2, sum, 2);
    Node* a = make("gain");
    setParam(a, 0, 5);
    Node* b = make("sin");
    wire(sum, a);
    wire(sum, b);
    Node* p = shownPlot(2);
    wire(a, p, 1);
    wire(b, p, 2);
    const std::string text = code();
    const std::string t = "t" + std::to_string(sum->id);
    EXPECT_TRUE(contains(text, "  DOUBLE " + t + ";\n")) << text;
    // The const's second use writes its name, the number, between blanks.
    EXPECT_TRUE(contains(text, "  " + t + " = ((2.*3.)+( 2. *4.));\n")) << text;
    EXPECT_TRUE(contains(text, "( " + t + " *5.)")) << text;
    // sin reports a domain error by the block's slot.
    EXPECT_TRUE(contains(text, " cgenSin( " + t + " , 0)")) << text;
}

TEST_F(GeneratorText, TwoTimeDelays) {
    Node* src = make("sin");
    for (int i = 0; i < 2; ++i) {
        Node* d = make("timeDelay");
        // This 4 sets the buffer length: it gives the four zeros in each buffer and the size in
        // each timeDelayInfo entry. Both delays read the same source but keep separate buffers,
        // numbered from 0.
        setParam(d, 1, 4);
        wire(src, d, 2);
        wire(d, shownPlot(1));
    }
    const std::string text = code();
    EXPECT_TRUE(contains(text, "DOUBLE tdBuf0[]={\n0,0,0,0\n};\nDOUBLE tdBuf1[]={\n0,0,0,0\n};\n")) << text;
    EXPECT_TRUE(contains(text, "TIME_DELAY_INFO timeDelayInfo[]={\n{4,4,tdBuf0},\n{4,4,tdBuf1},\n\n};\n")) << text;
}

TEST_F(GeneratorText, StepFunctionNameAndMethodMessage) {
    setRange(0, 5, 0.1, kMethodRK4);
    Node* integ = make("integrator");
    wire(make("sinusoid"), integ);
    wire(integ, shownPlot(1));
    const std::string text = code("my model.c");
    EXPECT_TRUE(contains(text, "\nvoid my_model()\n{\n")) << text;
    EXPECT_TRUE(contains(text, "\nmain()\n{ simInit( my_model, 1, 0, 0, 5, 0.1, 172);\n  startSim();\n  return simExitCode();\n}\n")) << text;
    EXPECT_EQ(hostLog().messages.at(0).text, "Integration method too complex.\nCodegen will use Runge Kutta 2.");
    EXPECT_TRUE(contains(text, "  derivIn[0] = sin(T);\n")) << text;
    EXPECT_TRUE(contains(text, "\nvoid limitIntegOutput()\n{\n\n}\n\n")) << text;
    hostLog().clear();
    simSettings().method = kMethodRK2;
    EXPECT_TRUE(contains(code("m.c"), ", 172);\n"));
    EXPECT_TRUE(hostLog().messages.empty());
}

TEST_F(GeneratorText, LinearBlockTables) {
    setRange(0, 1, 0.05);
    Node* tf = make("transferFunction");
    LinearSystemRecord* r = linearSystemRecord(tf);
    r->gain = 2;
    parseCoefficientList("1", &r->numerator, CoefficientList::polynomial);
    parseCoefficientList("1 1", &r->denominator, CoefficientList::polynomial);
    realizeTransferFunction(tf);
    wire(make("sin"), tf);
    wire(tf, shownPlot(1));
    const std::string text = code();
    EXPECT_TRUE(contains(text, "static MATRIX matC0={0,1,1,{1}};\nstatic MATRIX matD0={0,1,1,{0}};\n")) << text;
    EXPECT_TRUE(contains(text, "static MATRIX matState0={0,1,1,{0}};\nDOUBLE vecDen0[]={ 1,1};\n")) << text;
    // Phi and Psi are written so that they read back exactly.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, std::regex("matPhi0=\\{0,1,1,\\{([^}]+)\\}\\};\nstatic MATRIX matPsi0="
                                                      "\\{0,1,1,\\{([^}]+)\\}\\};")))
        << text;
    EXPECT_EQ(std::strtod(m[1].str().c_str(), nullptr), matGet(r->phi, 0, 0));
    EXPECT_EQ(std::strtod(m[2].str().c_str(), nullptr), matGet(r->psi, 0, 0));
    EXPECT_NEAR(matGet(r->phi, 0, 0), std::exp(-0.05), 1e-15);
    EXPECT_TRUE(contains(text, "XFERFUN_INFO xferFunInfo[]={\n{ 0,0,2, &matC0, &matD0, &matPhi0, &matPsi0, "
                               "&matState0,{2,vecDen0},-1e300} \n};\n"))
        << text;
    EXPECT_TRUE(contains(text, " simXferFunc( 0,  cgenSin(")) << text;
}

TEST_F(GeneratorText, MatrixBuffersFollowTheirRecord) {
    setRange(0, 1, 0.05);
    Node* tf = make("transferFunction");
    LinearSystemRecord* r = linearSystemRecord(tf);
    parseCoefficientList("1 3", &r->numerator, CoefficientList::polynomial);
    parseCoefficientList("1 2 5", &r->denominator, CoefficientList::polynomial);
    realizeTransferFunction(tf);
    wire(make("sin"), tf);
    wire(tf, shownPlot(1));
    const std::string text = code();
    // A = [0 1; -5 -2] column by column, (0,0) in the record, the rest in
    // the same structure right after it.
    EXPECT_TRUE(contains(text, "static struct { MATRIX m; DOUBLE rest[1]; } matC0_={{0,1,2,{3}},{\n\n 1\n}};\n"
                               "#define matC0 (matC0_.m)\n"))
        << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("static struct \\{ MATRIX m; DOUBLE rest\\[3\\]; \\} matPhi0_="
                                                   "\\{\\{0,2,2,\\{[0-9.e-]+\\}\\},\\{\n [0-9.e-]+\n,[0-9.e-]+,[0-9.e-]+\n\\}\\};\n")))
        << text;
}

TEST_F(GeneratorText, MissingFunctionAbandonsTheGeneration) {
    Node* a = make("abs");
    wire(make("sin"), a);
    wire(a, shownPlot(1));
    attach("abs", nullptr);
    std::string text = "untouched";
    // code() does not return here: control goes back to the recovery point with a nonzero result,
    // so the assignment never happens and text keeps its old value.
    EXPECT_NE(runAtRecoveryPoint([&] { text = code(); }), 0);
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(hostLog().lastMessage(), "Missing function for block abs");
}

// Text from outside went into the generated C as it stood: a diagram kept
// in a folder named with "*/" ended the header comment early and the rest of
// its path became code (a global variable appeared in the object file), and
// a data file name with a line break (or, under trigraphs, "?\?/") broke out
// of its string.
// The program below is compiled (ISO C, trigraphs on), its object file must
// hold no injected symbol, and each data file name must read back in C as
// it was given.
TEST_F(GeneratorText, OutsideTextNeverEndsACommentOrAString) {
    if (std::system("command -v cc >/dev/null 2>&1 && command -v nm >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no cc or nm";
    namespace fs = std::filesystem;
    shellState().currentFileName = "/tmp/in*/ int injectedByPath = 1; /*/x/model.dvx";
    const std::vector<std::string> fileNames = {
        "plain.dat",
        "q\"); int injectedByQuote = 3; //.dat",
        "back\\slash\\",
        "line\nbreak\r.dat\n int injectedByLine = 4;",
        "tri?\?/\",0,0,0,0,0,-1e300,0}};int injectedByTrigraph=5;DATA_FILE_INFO rest[]={{\"x",
        "star*/ int injectedInString = 6; /*",
    };
    Node* src = make("sin");
    for (const std::string& name : fileNames) {
        Node* e = make("export", 1);
        setBlockName(e, name.c_str());
        wire(src, e);
    }
    const std::string text = code();
    ASSERT_FALSE(contains(text, "Missing function")) << text;

    char tmpl[] = "/tmp/dvxcgen-XXXXXX";
    const fs::path dir = ::mkdtemp(tmpl);
    fs::copy_file(fs::path(DRAVEX_SOURCE_DIR) / "codegen/runtime/cgen.h", dir / "cgen.h");
    std::ofstream(dir / "model.c", std::ios::binary) << text;
    std::ofstream(dir / "names.c", std::ios::binary)
        << "#include <stdio.h>\n#include <string.h>\n#define DRAVEX_CGEN_LIBRARY\n#include \"cgen.h\"\n"
           "int main(void) {\n  for (int i = 0; i < " << fileNames.size() << "; ++i)\n"
           "    fwrite(importBuf[i].name, 1, strlen(importBuf[i].name) + 1, stdout);\n  return 0;\n}\n";
    auto run = [&](const std::string& command) {
        const int status = std::system(("cd '" + dir.string() + "' && { " + command + "; } 2>>log.txt").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    auto log = [&] {
        std::ifstream in(dir / "log.txt");
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    };
    ASSERT_EQ(run("cc -std=c99 -trigraphs -w -c model.c -o model.o"), 0) << log() << text;
    ASSERT_EQ(run("nm model.o > symbols.txt"), 0) << log();
    std::ifstream symbols(dir / "symbols.txt");
    for (std::string line; std::getline(symbols, line);) EXPECT_EQ(line.find("injected"), std::string::npos) << line;
    // The data file table alone, with a reader in place of the program.
    ASSERT_EQ(run("sed -n '/^DATA_FILE_INFO importBuf/,/^};/p' model.c > table.c && "
                  "cc -std=c99 -trigraphs -w -include cgen.h -c table.c -o table.o && "
                  "cc -std=c99 -w names.c table.o -o names && ./names > names.txt"),
              0)
        << log();
    std::ifstream in(dir / "names.txt", std::ios::binary);
    std::vector<std::string> readBack;
    for (std::string name; std::getline(in, name, '\0');) readBack.push_back(name);
    EXPECT_EQ(readBack, fileNames);
    fs::remove_all(dir);
}

// A type's C form is written once, in its behaviour record, and both the
// generator and compiled runs write that record's form: a form put in the
// record of -X shows in the generated program (inlined into its user) and
// in the compiled table alike.
void markedNegate(CFormWriter& c) { c << "(0.-" << CIn{1} << ")"; }

TEST_F(GeneratorText, TheGeneratorAndCompiledRunsWriteTheFormInTheTypesRecord) {
    const EvaluateFn negate = findBlockType("-X")->evaluate;
    std::vector<BlockBehavior*> changed;
    forEachBehavior([&](BlockBehavior& r) {
        if (r.evaluate == negate) changed.push_back(&r);
    });
    ASSERT_EQ(changed.size(), 1u);
    const CForm kept = changed[0]->cForm;
    changed[0]->cForm.write = markedNegate;
    Node* w = make("sinusoid");
    Node* n = make("-X");
    wire(w, n);
    Node* y = make("integrator");
    wire(n, y);
    wire(y, shownPlot(1));
    const std::string text = code();
    std::vector<const void*> addresses;
    const std::string lowered = lowerTableToC(executionLists().compiledExecution, addresses);
    changed[0]->cForm = kept;
    EXPECT_TRUE(contains(text, "derivIn[0] = (0.-sin(T));")) << text;
    EXPECT_TRUE(std::regex_search(lowered, std::regex(R"(O\(\d+\) = \(0\.-D\(\d+\)\);)"))) << lowered;
    // With the record's own form back, its own text.
    const std::string own = code();
    EXPECT_TRUE(contains(own, "derivIn[0] = (-sin(T));")) << own;
}

// An embedded model copies a linear block's matrices out of their packed
// record: the copy bound each element to a reference at an odd address,
// which the sanitizer build stops on (every embedded model with a transfer
// function failed to generate there).
TEST_F(GeneratorText, EmbeddedModelCopiesALinearBlocksMatricesByValue) {
    setRange(0, 1, 0.05);
    Node* tf = make("transferFunction");
    LinearSystemRecord* r = linearSystemRecord(tf);
    parseCoefficientList("1 3", &r->numerator, CoefficientList::polynomial);
    parseCoefficientList("1 2 5", &r->denominator, CoefficientList::polynomial);
    realizeTransferFunction(tf);
    wire(make("sin"), tf);
    Node* e = make("export", 1);
    setBlockName(e, "out.dat");
    wire(tf, e);
    const EmbeddedModel model = generateEmbeddedModel("plant");
    ASSERT_TRUE(model.refused.empty()) << model.refused.front();
    // (s + 3) / (s^2 + 2s + 5): C = [3 1], D = 0.
    EXPECT_TRUE(contains(model.source, "static const double plant_C0[] = {\n    3., 1.,};\n")) << model.source;
    EXPECT_TRUE(contains(model.source, "static const double plant_D0[] = {\n    0.,};\n")) << model.source;
    std::string phi;
    for (int i = 0; i < matElementCount(r->phi); ++i) phi += (i == 0 ? "\n    " : " ") + cNumber(matElement(r->phi, i)) + ",";
    EXPECT_TRUE(contains(model.source, "static const double plant_F0[] = {" + phi + "};\n")) << model.source;
}

}  // namespace
}  // namespace dvx::test
