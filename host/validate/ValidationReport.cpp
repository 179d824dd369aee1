/*
 * Counts verdicts and writes each as one line, flushed at once so lines appear as the checks
 * finish. Conclude folds a list of faults into a single failing line. Finish writes the totals and
 * says whether nothing failed.
 */
#include "host/validate/ValidationReport.h"

void ValidationReport::Pass(const std::string& check, const std::string& detail)
{
    ++passed;
    Line("PASS", check, detail);
}

void ValidationReport::Fail(const std::string& check, const std::string& detail)
{
    ++failed;
    Line("FAIL", check, detail);
}

void ValidationReport::Skip(const std::string& check, const std::string& reason)
{
    ++skipped;
    Line("SKIP", check, reason);
}

void ValidationReport::Conclude(const std::string& check, const std::vector<std::string>& faults,
                                const std::string& passDetail)
{
    if (faults.empty())
    {
        Pass(check, passDetail);
        return;
    }
    std::string detail;
    for (const std::string& fault : faults)
        detail += (detail.empty() ? "" : "; ") + fault;
    Fail(check, detail);
}

bool ValidationReport::Finish()
{
    out << "validate: " << passed << " passed, " << failed << " failed, " << skipped << " skipped\n";
    out.flush();
    return failed == 0;
}

void ValidationReport::Line(const char* verdict, const std::string& check, const std::string& detail)
{
    out << verdict << "  " << check;
    // An empty detail leaves just the verdict and the check's name.
    if (!detail.empty())
        out << ": " << detail;
    out << "\n";
    out.flush();
}
