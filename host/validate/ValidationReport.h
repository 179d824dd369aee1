#pragma once

#include <ostream>
#include <string>
#include <vector>

// The validator's output: one line per check, "PASS", "FAIL" or "SKIP" with
// the check's name and what it found, then a summary line.
class ValidationReport
{
public:
    explicit ValidationReport(std::ostream& out) : out(out) {}

    void Pass(const std::string& check, const std::string& detail);
    void Fail(const std::string& check, const std::string& detail);
    void Skip(const std::string& check, const std::string& reason);
    // Passes with the detail when there are no faults, else fails with them.
    void Conclude(const std::string& check, const std::vector<std::string>& faults, const std::string& passDetail);
    // Writes the summary; true when no check failed.
    bool Finish();

private:
    void Line(const char* verdict, const std::string& check, const std::string& detail);

    std::ostream& out;
    int passed = 0;
    int failed = 0;
    int skipped = 0;
};
