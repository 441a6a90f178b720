// Reading diagram files (Dravex Block Diagram Format, DBDF, ".dvx").
//
// A file is lines of records; the first character of a line selects the
// record. Fields follow the lexical rules of file_lexer.h ("ended" is the
// character that ended the previous numeric field).
//
// | Record        | Fields                                                     | Notes |
// |---------------|------------------------------------------------------------|-------|
// | ";" ...       | comment to the line end                                    | the two first lines |
// | PV=r          | file version                                               | > 0.72: one pass; > 1.5: "newer" question |
// | PS= PE= PP=   | start, end, step (real)                                    | written "%.14g" |
// | PI=i PL=i     | method 170..176, adaptive iteration limit                  | |
// | PX=r PN=r     | largest step ("%.14g"), smallest step ("%g")               | |
// | PT=r Pd=r     | truncation error, random seed ("%g"; Pd only when not 0)   | |
// | Pn=i,i,i,"s"  | font size value (v>0 stored as 2-v), 2 ignored, face (31)  | metrics and grid follow |
// | PF=i          | legacy font size (stored as 2-v)                           | never written |
// | Pc=i          | block count (preallocation)                                | |
// | Po=r,i,i      | optimization tolerance, iterations, method code            | |
// | PC=c,i[,r,r,r]| implicit method ('f', 'n' or a digit), iterations, tolerance, relaxation, perturbation | only when a solver is selected |
// | PD=WxH        | screen of the saving session, for the "@" pixel form       | |
// | PR= / PA=i    | real time on / auto restart                                | written only when on |
// | Pf=0xH        | flag word; bit 0 suppresses converge warnings              | decimal accepted |
// | Pr="s"        | real-time driver text (512)                                | version >= 1.001 |
// | Ps=i*6        | top level scroll: h max, min, pos, v max, min, pos          | rescaled by PD |
// | PM=r,r,r,r    | page margins right, left, top, bottom                      | |
// | N.id="type"[(v,...)]*XxY[*WxH][#in,out][<flags>] | block; values real or "text" (8) | "@" = pixels; old form N=type(v).id |
// | n="s" / Rn="s"| block text (64); "C=" for wire labels                      | |
// | C D M R T U X d p ... | block-type records of the block read last          | block_type_records.h |
// | F=<...>       | legacy, ignored                                            | |
// | G.id=m,m,...  | member list of compound id                                 | |
// | fid.tab.{i|o}=flags | "-" subtracted input, "v" vector                      | old files: no id |
// | I.id.{i|o}n=id.{i|o}n | first tab's source is the second (tab 0 = control) | old files: relative "i"n / "o"n |
//
// Block flags: M member of a compound (placed by G), c control connector,
// C compound, L library compound, K carried flag, R rotated, U add-on.
//
// Add mode (merge into the current level): ids are offset by the number of
// blocks already present (idBase); only PV, PD and Pc headers are honoured.
#pragma once

#include <string>

namespace dvx {

// Reads `path`. addMode false: the file becomes the diagram (the caller has
// cleared the old one); true: merged into the current level. Returns 1 on
// success, 0 when the file cannot be opened or reading stopped.
int loadDiagram(const char* path, bool addMode);

// Reads a diagram from memory (the same rules; tests and the fuzzer). With
// `exactPositions` (the texts of the edit history) every block stays where
// the text puts it (no unscrolling, no lost block brought back) and the
// view's scroll state is kept.
int loadDiagramFromText(const std::string& bytes, bool addMode, bool exactPositions = false);

// What the last load found wrong with its file. A damaged file is read as
// far as it goes, each fault said with its line ("Line %d: ..."): the
// diagram shown is what could be recovered, not the one that was saved.
// Incomplete: the file is empty or ends inside a record (cut off), so the
// end of the diagram, its wires among it, is missing.
struct LoadReport {
    bool damaged = false;
    bool incomplete = false;
};
const LoadReport& lastLoadReport();

}  // namespace dvx
