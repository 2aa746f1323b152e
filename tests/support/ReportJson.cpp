/*
 * Runs the program's own JSON writer on an analysed file; parsing throws if the text is invalid.
 */
#include "support/ReportJson.h"

#include "report/Report.h"

namespace sondeur::test {

nlohmann::json JsonReportOf(const AnalysedBytes& f, bool stream) {
    Report r{f.path, f.a.form, f.a.host, false, std::nullopt};
    if (stream) AddStream(r);
    std::string out;
    AppendJson(out, r);
    return nlohmann::json::parse(out);
}

}  // namespace sondeur::test
