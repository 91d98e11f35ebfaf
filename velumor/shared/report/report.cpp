#include "velumor/shared/report/report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/com/error.h"
#include "platform/com/file_replace.h"
#include "platform/com/text.h"
#include "platform/com/variant.h"
#include "platform/ui/controls.h"
#include "velumor/shared/component.h"
#include "velumor/shared/toolkit_load_resource.h"

namespace velumor::shared::report {

namespace err = platform::com::err;
namespace ui = platform::ui;

namespace {

constexpr const char* kFontName = "Courier New";
constexpr float kFontSize = 10.0f;
constexpr std::size_t kTabWidth = 8;

// Printer dialog flags of the common dialog.
constexpr int32_t kPrintToFileFlag = 0x20;
constexpr int32_t kPrintSetupFlag = 0x40;
constexpr int32_t kHideReadOnly = 4;
constexpr int32_t kOverwritePrompt = 2;

int32_t errorNumberOf(int code) {
  switch (code) {
    case EACCES:
    case EPERM:
    case EROFS:
      return err::PermissionDenied;
    case ENOENT:  // the file need not exist: its folder is missing
    case ENOTDIR:
    case ENAMETOOLONG:
      return err::PathNotFound;
    case ENOSPC:
    case EDQUOT:
      return 61;  // Disk full
    default:
      return err::PathFileAccess;
  }
}

// Why a report file could not be written, in the user's language.
std::string writeFailureText(int32_t number) {
  switch (number) {
    case err::PermissionDenied:
      return LoadResStringByLang(530);
    case err::PathNotFound:
      return LoadResStringByLang(531);
    case 61:  // Disk full
      return LoadResStringByLang(532);
    default:
      return LoadResStringByLang(533);
  }
}

void showFailure(const std::string& text, const std::string& title) {
  MsgBox(text, ui::mb::OKOnly | ui::mb::Critical, title);
}

// The text of an error raised while building or printing.
std::string describe(const std::exception& e) {
  if (const auto* rt = dynamic_cast<const platform::com::RuntimeError*>(&e))
    return rt->description().empty() ? platform::com::errorText(rt->number()) : rt->description();
  return e.what();
}

// Expands tabs to the next multiple of kTabWidth columns, counting characters.
std::string expandTabs(std::string_view line) {
  std::string out;
  std::size_t column = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c == '\t') {
      const std::size_t next = (column / kTabWidth + 1) * kTabWidth;
      out.append(next - column, ' ');
      column = next;
      continue;
    }
    out += static_cast<char>(c);
    if (!platform::com::isContinuationByte(static_cast<char>(c))) ++column;
  }
  return out;
}

}  // namespace

std::string fillLabel(std::string_view label) {
  const std::size_t length = platform::com::codePointCount(label);
  std::string out(label);
  out.append(length < kLabelWidth ? kLabelWidth - length : 1, ' ');
  return out;
}

void ReportText::line(std::string_view s) {
  text_ += s;
  text_ += "\r\n";
}

void ReportText::title(std::string_view caption) {
  line(caption);
}

void ReportText::blank() {
  line({});
}

void ReportText::header(std::string_view label, std::string_view value) {
  line(fillLabel(label) + std::string(value));
}

void ReportText::group(std::string_view groupTitle) {
  std::string s = "   " + std::string(groupTitle);
  const std::size_t length = platform::com::codePointCount(s);
  if (length < kLabelWidth) s.append(kLabelWidth - length, ' ');
  line(s);
}

void ReportText::row(std::string_view label, std::string_view value, bool marked) {
  std::string s = "\t" + fillLabel(label) + std::string(value);
  if (marked) s += kMark;
  line(s);
}

void ReportText::plainRow(std::string_view text) {
  line("\t" + std::string(text));
}

std::string saveFilter() {
  std::string filter;
  for (int16_t k = 1; k <= 3; ++k) {
    if (k > 1) filter += "|";
    filter += LoadResStringByLang(static_cast<int16_t>(510 + k)) + "|" +
              LoadResStringByLang(static_cast<int16_t>(520 + k));
  }
  return filter;
}

namespace {

bool isRow(std::string_view line) {
  return !line.empty() && line.front() == '\t';
}

std::size_t leadingBlanks(std::string_view s) {
  const std::size_t lead = s.find_first_not_of(' ');
  return lead == std::string_view::npos ? 0 : lead;
}

// Trailing blanks (an empty value's filled label) take no room on paper.
bool fitsRoom(std::string_view s, double room, const ui::PrinterService& printer) {
  const std::size_t end = s.find_last_not_of(' ');
  const std::string shown(s.substr(0, end == std::string_view::npos ? 0 : end + 1));
  return printer.textWidth(shown, kFontName, kFontSize) <= room;
}

// A number and the word after it (its unit: "12,078 mA", "21,5 °C") stand on one line.
bool isNumber(std::string_view word) {
  bool digit = false;
  for (char c : word) {
    if (c >= '0' && c <= '9')
      digit = true;
    else if (std::string_view("+-.,eE").find(c) == std::string_view::npos)
      return false;
  }
  return digit;
}

// The words of a value with the blanks that stand before each, grouped into what the wrap
// never parts: a number with its unit.
struct Word {
  std::string gap;
  std::string text;
};
using Unit = std::vector<Word>;

std::vector<Unit> unitsOf(std::string_view value) {
  std::vector<Word> words;
  std::size_t at = 0;
  while (at < value.size()) {
    const std::size_t start = value.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    std::size_t end = value.find(' ', start);
    if (end == std::string_view::npos) end = value.size();
    words.push_back(
        {std::string(value.substr(at, start - at)), std::string(value.substr(start, end - start))});
    at = end;
  }
  std::vector<Unit> units;
  for (std::size_t i = 0; i < words.size(); ++i) {
    units.push_back({words[i]});
    if (isNumber(words[i].text) && i + 1 < words.size()) units.back().push_back(words[++i]);
  }
  return units;
}

// Fills printed lines word by word; a line that is full goes out and the next starts at the
// continuation column.
class LineFiller {
 public:
  LineFiller(double room, const ui::PrinterService& printer, std::string head, std::size_t indent)
      : room_(room), printer_(printer), line_(std::move(head)), indent_(indent) {}

  // Places a unit; `marked` keeps the row's mark on the same line after it.
  void place(Unit unit, bool marked) {
    while (true) {
      if (const std::string joined = withMark(line_ + text(unit, !empty_), marked); fits(joined)) {
        line_ = joined;
        empty_ = false;
        return;
      }
      if (!empty_) {  // it goes to a line of its own
        next();
        continue;
      }
      if (unit.size() > 1) {  // a number with its unit wider than the column: parted after all
        const Word unitWord = unit.back();
        unit.pop_back();
        place(unit, false);
        unit = {unitWord};
        continue;
      }
      cut(unit.front(), marked);
      return;
    }
  }
  // The row's mark where its value is empty.
  void mark() { line_ = withMark(line_, true); }
  std::vector<std::string> finish() {
    next();
    return std::move(out_);
  }

 private:
  bool fits(std::string_view s) const { return fitsRoom(s, room_, printer_); }
  static std::string text(const Unit& unit, bool withGap) {
    std::string s;
    for (const Word& w : unit) s += (withGap || &w != &unit.front() ? w.gap : std::string()) + w.text;
    return s;
  }
  // The mark after its tab; where that tab stop lies past the edge but a blank and the mark
  // still fit, the mark closes up rather than part the row.
  std::string withMark(const std::string& s, bool marked) const {
    if (!marked) return s;
    std::string tabbed = expandTabs(s + std::string(kMark));
    if (fits(tabbed)) return tabbed;
    std::string closed = s + " *";
    return fits(closed) ? closed : tabbed;
  }
  void next() {
    line_.erase(line_.find_last_not_of(' ') + 1);
    out_.push_back(std::move(line_));
    line_ = std::string(indent_, ' ');
    empty_ = true;
  }
  // A word longer than the column is cut where the margin is; its last piece keeps the mark.
  void cut(Word word, bool marked) {
    while (true) {
      const std::string joined = withMark(line_ + (empty_ ? std::string() : word.gap) + word.text, marked);
      if (fits(joined)) {
        line_ = joined;
        empty_ = false;
        return;
      }
      const std::string before = line_ + (empty_ ? std::string() : word.gap);
      const std::size_t length = platform::com::codePointCount(word.text);
      // The most characters that fit, at least one, and one fewer than all if only the mark
      // did not fit, so that the mark has a piece to stand after.
      std::size_t lo = 1, hi = length > 1 ? length - 1 : 1;
      while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (fits(before + std::string(platform::com::firstCodePoints(word.text, mid))))
          lo = mid;
        else
          hi = mid - 1;
      }
      if (length <= 1) {  // nothing left to part: it stands where it is
        line_ = joined;
        empty_ = false;
        return;
      }
      const std::size_t bytes = platform::com::bytesOfCodePoints(word.text, lo);
      line_ = before + word.text.substr(0, bytes);
      word = {{}, word.text.substr(bytes)};
      next();
    }
  }

  double room_;
  const ui::PrinterService& printer_;
  std::string line_;
  std::size_t indent_;
  bool empty_ = true;  // no word of the value on the current line yet
  std::vector<std::string> out_;
};

// The printed lines of one report line: as it is when it fits between the left margin and
// the page's printable edge, else parted between words (a word only where it is wider than
// the room it has) and continued under its value column, or under its own indentation where
// it has no filled label column or the page is too narrow for it. A number keeps its unit
// and the last word its mark.
std::vector<std::string> wrapLine(std::string_view line, double room, const ui::PrinterService& printer) {
  const std::string whole = expandTabs(line);
  auto fits = [&](std::string_view s) { return fitsRoom(s, room, printer); };
  if (fits(whole)) return {whole};
  const bool marked = line.size() >= kMark.size() && line.substr(line.size() - kMark.size()) == kMark;
  const std::string plain = expandTabs(marked ? line.substr(0, line.size() - kMark.size()) : line);
  const std::size_t valueColumn = (isRow(line) ? kTabWidth : 0) + kLabelWidth;
  std::size_t start = leadingBlanks(plain), indent = start;
  if (platform::com::codePointCount(plain) > valueColumn &&
      plain[platform::com::bytesOfCodePoints(plain, valueColumn - 1)] == ' ' &&
      fits(std::string(valueColumn, ' ') + "x"))
    start = indent = valueColumn;
  else if (!fits(std::string(indent, ' ') + "x"))
    indent = 0;
  const std::size_t headBytes = platform::com::bytesOfCodePoints(plain, start);
  LineFiller filler(room, printer, indent == 0 ? std::string() : plain.substr(0, headBytes), indent);
  const std::vector<Unit> units = unitsOf(std::string_view(plain).substr(headBytes));
  for (std::size_t i = 0; i < units.size(); ++i) filler.place(units[i], marked && i + 1 == units.size());
  if (marked && units.empty()) filler.mark();
  return filler.finish();
}

}  // namespace

ui::PrintDocument layoutPages(const std::string& text, const std::string& title, int32_t copies,
                              const ui::PrinterService& printer) {
  ui::PrintDocument doc;
  doc.title = title;
  doc.copies = copies;
  // The user scale of the page: its origin lies W/8 from the left and H/14 from the top.
  const double h = printer.pageHeight(), w = printer.pageWidth();
  const float scaleTop = static_cast<float>(-h / 16), scaleHeight = static_cast<float>(h - h / 8);
  const float scaleLeft = static_cast<float>(-w / 10), scaleWidth = static_cast<float>(w - w / 5);
  const double top = -scaleTop * (h / scaleHeight);
  const double left = -scaleLeft * (w / scaleWidth);
  const double lineHeight = printer.textHeight(kFontName, kFontSize);
  const double bottom = h - top;
  const double room = w - left;  // the text runs to the printable edge

  const std::vector<std::string_view> lines = platform::com::splitLines(text);
  std::vector<std::vector<std::string>> printed;
  printed.reserve(lines.size());
  for (std::string_view line : lines) printed.push_back(wrapLine(line, room, printer));
  // A heading (a line that is no row) keeps with what follows it down to the first row, so
  // that no heading stands alone at the bottom of a page.
  std::vector<std::size_t> keptHeight(lines.size() + 1, 0);
  for (std::size_t i = lines.size(); i-- > 0;) {
    const bool heading = !lines[i].empty() && !isRow(lines[i]) && i + 1 < lines.size();
    if (heading && (isRow(lines[i + 1]) || keptHeight[i + 1] > 0))
      keptHeight[i] = printed[i].size() + (isRow(lines[i + 1]) ? printed[i + 1].size() : keptHeight[i + 1]);
  }

  const std::size_t perPage =
      static_cast<std::size_t>(std::max(1.0, std::floor((bottom - top) / lineHeight)));
  doc.pages.emplace_back();
  double y = top;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // An empty line at the foot of a page is the page break itself: no page starts with it,
    // and none is made for it alone at the end.
    if (lines[i].empty() && y + lineHeight > bottom && y > top) continue;
    // A heading goes with its first row, and the pieces of a wrapped line with each other,
    // where a page can hold them.
    const std::size_t kept = std::max(keptHeight[i], printed[i].size());
    const std::size_t together = kept <= perPage ? kept : 1;
    if (y + static_cast<double>(together) * lineHeight > bottom && y > top) {
      doc.pages.emplace_back();
      y = top;
    }
    for (std::string& piece : printed[i]) {
      if (y + lineHeight > bottom && y > top) {
        doc.pages.emplace_back();
        y = top;
      }
      if (!piece.empty()) {
        ui::PrintRun run;
        run.x = static_cast<float>(left);
        run.y = static_cast<float>(y);
        run.text = std::move(piece);
        run.fontName = kFontName;
        run.fontSize = kFontSize;
        doc.pages.back().push_back(std::move(run));
      }
      y += lineHeight;
    }
  }
  return doc;
}

int32_t writeFileReplacing(const std::string& requested, std::string_view content) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path target(requested);
  // A name that is a link gets the report in place of the link: the file it named, which may
  // be anybody's that someone pointed a link at, is left as it was.
  if (fs::is_directory(fs::symlink_status(target, ec))) return errorNumberOf(EISDIR);
  const int error = platform::com::replaceFileContents(target, content, 0666);
  return error == 0 ? 0 : errorNumberOf(error);
}

namespace {

// The save dialog of a report file; the chosen path, or nothing when the user cancelled.
std::optional<std::string> askFile(ui::CommonDialogControl& dialog, const std::string& name,
                                   const std::string& filter, int16_t filterIndex) {
  using platform::com::Variant;
  try {
    dialog.setProperty("FileName", Variant(name));
    dialog.setProperty("Filter", Variant(filter));
    dialog.setProperty("FilterIndex", Variant(filterIndex));
    dialog.setProperty("Flags", Variant(kHideReadOnly | kOverwritePrompt));
    dialog.setProperty("DialogTitle", Variant(LoadResStringByLang(510)));
    dialog.setProperty("CancelError", Variant(true));
    dialog.ShowSave();
  } catch (const std::exception&) {
    return std::nullopt;
  }
  std::string path = dialog.getProperty("FileName").toString();
  if (path.empty()) return std::nullopt;
  return path;
}

bool endsWithNoCase(std::string_view s, std::string_view end) {
  return s.size() >= end.size() &&
         std::equal(end.begin(), end.end(), s.end() - static_cast<std::ptrdiff_t>(end.size()),
                    [](char e, char c) { return std::tolower(static_cast<unsigned char>(c)) == e; });
}

}  // namespace

std::string noPrinterFilter() {
  return "PDF (*.pdf)|*.pdf|" + LoadResStringByLang(512) + "|" + LoadResStringByLang(522);
}

PrintOutcome printReport(ui::CommonDialogControl& dialog, const PrintJob& job,
                         const std::function<std::string()>& build) {
  using platform::com::Variant;
  ui::PrinterService& printer = ui::Services::printer();
  bool toFile = false;
  int32_t copies = 1;
  std::string path, pdfPath;
  if (printer.hasPrinter()) {
    // A cancel raises an error, which ends the command like a dialog that failed to open.
    try {
      dialog.setProperty("Flags", Variant(int32_t{0}));
      dialog.setProperty("CancelError", Variant(true));
      dialog.ShowPrinter();
    } catch (const std::exception&) {
      return PrintOutcome::Cancelled;
    }
    toFile = (dialog.getProperty("Flags").toLong() & kPrintToFileFlag) != 0;
    copies = dialog.getProperty("Copies").toLong();
    if (toFile) {
      std::optional<std::string> chosen =
          askFile(dialog, job.fileName, saveFilter(), 2);  // the printer-file filter
      if (!chosen) return PrintOutcome::Cancelled;
      path = std::move(*chosen);
    }
  } else {
    // Nothing to print on: the report becomes a file, a PDF of the printout or, under a
    // ".prn" name, the text that "print to file" writes.
    std::optional<std::string> chosen = askFile(
        dialog, std::filesystem::path(job.fileName).replace_extension(".pdf").string(), noPrinterFilter(), 1);
    if (!chosen) return PrintOutcome::Cancelled;
    toFile = endsWithNoCase(*chosen, ".prn");
    if (toFile)
      path = std::move(*chosen);
    else
      pdfPath = endsWithNoCase(*chosen, ".pdf") ? std::move(*chosen) : *chosen + ".pdf";
  }

  std::string text;
  try {
    text = build();
  } catch (const std::exception& e) {
    showFailure(describe(e), job.messageTitle);
    return PrintOutcome::Failed;
  }

  if (!toFile) {
    try {
      ui::PrintDocument doc = layoutPages(text, job.documentTitle, copies, printer);
      doc.pdfPath = pdfPath;
      printer.print(doc);
    } catch (const std::exception& e) {
      showFailure(describe(e), job.messageTitle);
      return PrintOutcome::Failed;
    }
    return PrintOutcome::Printed;
  }

  // The print statement's own line end follows the report.
  text += "\r\n";
  if (int32_t number = writeFileReplacing(path, text); number != 0) {
    showFailure(writeFailureText(number) + "\r\n" + path, job.messageTitle);
    return PrintOutcome::Failed;
  }
  return PrintOutcome::Written;
}

void printerSetup(ui::CommonDialogControl& dialog) {
  try {
    dialog.setProperty("Flags", platform::com::Variant(kPrintSetupFlag));
    dialog.setProperty("CancelError", platform::com::Variant(true));
    dialog.ShowPrinter();
  } catch (const std::exception&) {
    // A cancelled set-up keeps the printer as it was.
  }
}

}  // namespace velumor::shared::report
