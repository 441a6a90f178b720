// The Code Gen command's flow around the "Code Gen Setup" dialog:
//
//  1. The proposed file name is the diagram's file name with ".c".
//  2. When the remembered code-generation folder is empty it is read from
//     the settings key "codeGenDir"; when it is then not empty it becomes
//     the working directory (the dialog lists it).
//  3. The dialog chooses the output file (not here: the caller passes the
//     name chosen).
//  4. On success the generator writes the file; the working directory is
//     then remembered and stored under "codeGenDir", and the working
//     directory returns to the diagram's folder.
#pragma once

#include <string>

namespace dvx {

// The diagram's file name with its extension replaced by ".c".
std::string proposedCodeFileName();

// Step 2: the folder the dialog opens in (made the working directory when
// not empty).
std::string enterCodeGenFolder();

// Step 4 after the dialog chose `outputName` (relative names are taken in
// the working directory step 2 set). True when the file was written.
bool runCodeGen(const std::string& outputName);

// Back to the diagram's folder (also when the dialog was cancelled).
void leaveCodeGenFolder();

void resetCodeGenCommandForTests();

}  // namespace dvx
