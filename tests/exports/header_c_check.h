/* Functions of header_c_check.c, the C translation unit of these tests. */
#ifndef DRAVEX_TESTS_HEADER_C_CHECK_H
#define DRAVEX_TESTS_HEADER_C_CHECK_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct DvxCLayout {
    size_t descriptorSize, descriptorMenuText, descriptorFunctionName;
    size_t descriptorInputCount, descriptorOutputCount;
    size_t paramInfoSize, paramInfoInputCount, paramInfoOutputCount;
    size_t dlgFieldSize, boundsSize, sigElemSize, sigElemValue, matrixElements;
    size_t listSize, listMaxSize, listCurSize, listCurSizeWidth, listItems;
} DvxCLayout;

/* The number of exports named (all of the export table). */
int dvxCheckAllExportsDeclared(void);
DvxCLayout dvxCLayout(void);
void dvxCGetEnvEntry(char* out, const char* name);
/* DVXREQUEST code 7 with a group and one block of 3 inputs, 2 outputs
 * (kept in a static array, so one registration per test). */
int dvxCRegister(const char* library, const char* title, const char* block,
                 const char* function);
/* Appends `n` members to a List with _ADDLISTMEMBER, as an add-on does;
 * returns the count the add-on then reads, or -1 when a member is not where
 * C expects it. The list's items are freed again. */
long dvxCListCountAfter(long n);

#ifdef __cplusplus
}
#endif

#endif
