/*
 * Builds the report as one string from the outside in: junitXml writes the head and the suite,
 * testCase an element for each unit, and failureBody and notesText the plain text inside it. Those
 * two return their text unescaped, and testCase escapes it once as it goes into the element, so no
 * ampersand is escaped twice. The totals stand in the opening tags, so they are counted before any
 * case is written.
 */
#include "standin/validator/junit_report.h"

#include "standin/model/hex_digits.h"

namespace standin::cli {

std::string xmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    // A plain char may be signed: without the cast, 0xC3 could be negative and index before the
    // start of the hex table.
    const auto byte = static_cast<unsigned char>(c);
    // XML 1.0 takes no control characters, and the file is UTF-8: every
    // other byte outside printable ASCII is shown as \xHH.
    if ((byte < 0x20 && c != '\n' && c != '\t') || byte >= 0x7f) {
      // Each byte is shown by itself, so a two-byte UTF-8 character such as C3 A9 becomes
      // \xC3\xA9.
      out += "\\x";
      out += standin::kHexUpper[byte >> 4];
      out += standin::kHexUpper[byte & 15];
      continue;
    }
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

namespace {

// The failure's text: where it broke, and how to run it again.
std::string failureBody(const UnitResult& unit, const Break& b, uint64_t seed) {
  std::string body = unit.name + ", run " + std::to_string(b.run) + " of seed " +
                     std::to_string(seed) + " (" + std::to_string(b.runsBroken) +
                     (b.runsBroken == 1 ? " run" : " runs") + " broke it)";
  if (!b.detail.empty()) body += ": " + b.detail;
  // A break without a replay of its own names loading the module as the way to see it again.
  body += "\nreplay: " + (b.replay.empty() ? std::string("load the module") : b.replay) + "\n";
  for (const std::string& line : b.script) body += "  " + line + "\n";
  return body;
}

// A unit's notes, each a line: conventions the module does otherwise.
std::string notesText(const UnitResult& unit, uint64_t seed) {
  std::string text;
  for (const Break& b : unit.notes)
    text += "note, " + std::string(standin::ruleName(b.rule)) + ": " +
            standin::ruleMessage(b.rule) + (b.detail.empty() ? "" : ": " + b.detail) + " (run " +
            std::to_string(b.run) + " of seed " + std::to_string(seed) +
            "; a convention, not a break)\n";
  return text;
}

// One test case: its failures, then its notes.
std::string testCase(const JunitRun& run, const UnitResult& u) {
  std::string out = "    <testcase classname=\"" + xmlEscaped(run.module) + "\" name=\"" +
                    xmlEscaped(u.name) + "\"";
  // A unit with notes but no breaks goes on past this line, yet gets no failure element and so
  // still counts as passed.
  if (u.breaks.empty() && u.notes.empty()) return out + "/>\n";
  out += ">\n";
  for (const Break& b : u.breaks)
    out += "      <failure type=\"" + std::string(standin::ruleName(b.rule)) + "\" message=\"" +
           xmlEscaped(std::string(standin::ruleName(b.rule)) + ": " + standin::ruleMessage(b.rule)) +
           "\">" + xmlEscaped(failureBody(u, b, run.seed)) + "</failure>\n";
  if (!u.notes.empty())
    out += "      <system-out>" + xmlEscaped(notesText(u, run.seed)) + "</system-out>\n";
  return out + "    </testcase>\n";
}

}  // namespace

std::string junitXml(const JunitRun& run) {
  size_t failures = 0;
  // Counts units, not breaks: a unit that broke three rules adds 1 here, though testCase writes
  // three failure elements for it.
  for (const UnitResult& u : run.units) failures += u.breaks.empty() ? 0 : 1;
  size_t tests = run.units.size();
  // Both become 1 for the single case written below for a refusal; this relies on run.units being
  // empty then, since the loop over the units runs either way.
  if (!run.refused.empty()) tests = failures = 1;
  // The same attributes serve both opening tags, as the file holds just one suite.
  const std::string counts = " tests=\"" + std::to_string(tests) + "\" failures=\"" +
                             std::to_string(failures) + "\" errors=\"0\"";
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"orvel-host check\"" + counts +
      ">\n";
  out += "  <testsuite name=\"" + xmlEscaped(run.module) + "\"" + counts + ">\n";
  out += "    <properties>\n      <property name=\"seed\" value=\"" + std::to_string(run.seed) +
         "\"/>\n    </properties>\n";
  if (!run.refused.empty())
    out += "    <testcase classname=\"" + xmlEscaped(run.module) + "\" name=\"load and unload\">\n" +
           "      <failure type=\"refused\" message=\"" + xmlEscaped(run.refused) + "\">" +
           xmlEscaped(run.refused) + "\n</failure>\n    </testcase>\n";
  for (const UnitResult& u : run.units) out += testCase(run, u);
  out += "  </testsuite>\n</testsuites>\n";
  return out;
}

}  // namespace standin::cli
