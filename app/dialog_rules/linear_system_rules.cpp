/*
 * Supplies the checks, messages and file filters of the linear system dialog as functions of their
 * arguments alone. Polynomials are compared by their length after leading zeros are removed, while
 * the caller's lists stay unchanged.
 */
#include "app/dialog_rules/linear_system_rules.h"

namespace dvx {

LinearSpec methodForFileName(const std::string& fileName) {
    std::string lower = fileName;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower.find(".mat") != std::string::npos ? LinearSpec::matFile : LinearSpec::mFile;
}

std::vector<double> dropLeadingZeros(const std::vector<double>& coefficients) {
    std::size_t first = 0;
    while (first < coefficients.size() && coefficients[first] == 0.0) ++first;
    // An all-zero list keeps one term, so it still differs from an empty list, which is returned
    // empty.
    if (first == coefficients.size()) return coefficients.empty() ? coefficients : std::vector<double>{0.0};
    return std::vector<double>(coefficients.begin() + static_cast<std::ptrdiff_t>(first),
                               coefficients.end());
}

PolynomialCheck checkPolynomial(const std::vector<double>& numerator,
                                const std::vector<double>& denominator) {
    if (denominator.empty()) return PolynomialCheck::emptyDenominator;
    // Numerator 0 0 1 over denominator 1 1 passes, since it counts as one term against two. An
    // empty numerator counts as zero terms and passes too.
    if (dropLeadingZeros(numerator).size() > dropLeadingZeros(denominator).size())
        return PolynomialCheck::numeratorTooLong;
    return PolynomialCheck::ok;
}

std::string cannotFindMessage(const std::string& fileName) {
    return "Can't find " + fileName + ".";
}

std::vector<std::string> linearSystemFileFilters(LinearSpec method) {
    const std::string m = "Matlab .m file (*.m)";
    const std::string mat = "Matlab save file (*.mat)";
    if (method == LinearSpec::mFile) return {m, mat};
    return {mat, m};
}

}  // namespace dvx
