// The transfer function / state space setup form and its checks.
#pragma once

#include <string>
#include <vector>

#include "blocks/linear_system.h"   // kDefaultSampleTime, the dT of a block without one

namespace dvx {

enum class LinearSpec { polynomial, matFile, mFile };

// The form edited by the dialog, filled from and stored into the block by
// the linear system module's hooks.
struct LinearSystemForm {
    LinearSpec method = LinearSpec::polynomial;
    double gain = 1.0;
    std::vector<double> numerator{1.0};
    std::vector<double> denominator{1.0, 1.0};
    std::vector<double> initialValues;
    bool discrete = false;
    double sampleTime = 0.0;          // 0: the block has none (the dialog shows 0.1)
    std::string fileName;
    int stateCount = 0, inputCount = 0, outputCount = 0;
};

constexpr const char* kNumeratorTooLongMessage =
    "Numerator may not contain more terms than denominator";

// The method a file-specified block shows: ".mat File" when the name
// contains ".mat" (any letter case), else ".m File".
LinearSpec methodForFileName(const std::string& fileName);

// Leading zero coefficients dropped; a list of zeros becomes the single 0.
std::vector<double> dropLeadingZeros(const std::vector<double>& coefficients);

enum class PolynomialCheck { ok, emptyDenominator, numeratorTooLong };
// Counted after the leading zeros are dropped.
PolynomialCheck checkPolynomial(const std::vector<double>& numerator,
                                const std::vector<double>& denominator);

// "Can't find %Fs." with the file name.
std::string cannotFindMessage(const std::string& fileName);

// The file filters of "Select File" for a method: the .m filter first for
// ".m File", else the .mat one first.
std::vector<std::string> linearSystemFileFilters(LinearSpec method);

}  // namespace dvx
