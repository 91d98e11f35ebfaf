// A report printed where no printer is set up: the save dialog over the window, a PDF file
// that shows the report's lines (read back through the PDF's own character maps) or the
// text report; and the stored reports laid out with the toolkit's own page and font.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frontend/qt/front_end.h"
#include "frontend/qt/qt_services.h"
#include "platform/com/ref.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/services.h"
#include "tests/frontend/qt/qt_test_support.h"
#include "tests/support/scoped_lang.h"
#include "velumor/shared/report/report.h"

namespace {

namespace ui = platform::ui;

constexpr const char* kDesign = R"({
  "form": {"name": "ReportForm", "props": {"Caption": "Report", "ClientWidth": 3000, "ClientHeight": 2000}},
  "controls": [{"name": "Dlg", "type": "CommonDialog", "container": ""}]
})";

class ReportForm : public ui::Form {
 public:
  ReportForm() : Form("ReportForm", kDesign) {}
};

std::string inflate(const std::string& in) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return {};
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  std::string out;
  char buffer[65536];
  int rc;
  do {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    rc = ::inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
  } while (rc == Z_OK);
  inflateEnd(&z);
  return out;
}

// Every stream of the file, inflated where it is compressed.
std::vector<std::string> streams(const std::string& pdf) {
  std::vector<std::string> out;
  for (size_t at = pdf.find("stream"); at != std::string::npos; at = pdf.find("stream", at + 1)) {
    if (at >= 3 && pdf.compare(at - 3, 3, "end") == 0) continue;
    size_t begin = at + 6;
    if (pdf.compare(begin, 2, "\r\n") == 0)
      begin += 2;
    else if (pdf[begin] == '\n')
      begin += 1;
    else
      continue;
    size_t end = pdf.find("endstream", begin);
    if (end == std::string::npos) break;
    std::string raw = pdf.substr(begin, end - begin);
    std::string plain = inflate(raw);
    out.push_back(plain.empty() ? raw : plain);
    at = end;
  }
  return out;
}

unsigned hexValue(const std::string& s) {
  return static_cast<unsigned>(std::stoul(s, nullptr, 16));
}

// The text a PDF shows: glyph codes of its hex strings mapped through its ToUnicode maps,
// one line per text-showing operator.
std::string pdfText(const std::string& pdf) {
  std::map<unsigned, char32_t> toUnicode;
  std::vector<std::string> all = streams(pdf);
  for (const std::string& s : all) {
    for (size_t at = s.find("beginbfchar"); at != std::string::npos; at = s.find("beginbfchar", at + 1)) {
      size_t end = s.find("endbfchar", at);
      size_t p = at;
      while (true) {
        size_t a = s.find('<', p);
        if (a == std::string::npos || a > end) break;
        size_t b = s.find('>', a), c = s.find('<', b), d = s.find('>', c);
        toUnicode[hexValue(s.substr(a + 1, b - a - 1))] = hexValue(s.substr(c + 1, d - c - 1));
        p = d + 1;
      }
    }
    for (size_t at = s.find("beginbfrange"); at != std::string::npos; at = s.find("beginbfrange", at + 1)) {
      const size_t end = s.find("endbfrange", at);
      size_t p = at;
      while (true) {
        const size_t a = s.find('<', p);
        if (a == std::string::npos || a > end) break;
        const size_t b = s.find('>', a), c = s.find('<', b), d = s.find('>', c);
        const unsigned lo = hexValue(s.substr(a + 1, b - a - 1)), hi = hexValue(s.substr(c + 1, d - c - 1));
        const size_t next = s.find_first_of("<[", d + 1);
        if (s[next] == '[') {  // one code per glyph
          const size_t close = s.find(']', next);
          size_t q = next;
          for (unsigned g = lo; g <= hi; ++g) {
            const size_t e = s.find('<', q), f = s.find('>', e);
            if (e == std::string::npos || e > close) break;
            toUnicode[g] = hexValue(s.substr(e + 1, f - e - 1));
            q = f + 1;
          }
          p = close + 1;
        } else {  // consecutive codes
          const size_t f = s.find('>', next);
          const unsigned u = hexValue(s.substr(next + 1, f - next - 1));
          for (unsigned g = lo; g <= hi; ++g) toUnicode[g] = u + (g - lo);
          p = f + 1;
        }
      }
    }
  }
  std::string text;
  for (const std::string& s : all) {
    if (s.find("Tj") == std::string::npos && s.find("TJ") == std::string::npos) continue;
    for (size_t a = s.find('<'); a != std::string::npos; a = s.find('<', a + 1)) {
      if (s[a + 1] == '<') {
        ++a;
        continue;
      }
      size_t b = s.find('>', a);
      std::string hex = s.substr(a + 1, b - a - 1);
      for (size_t i = 0; i + 4 <= hex.size(); i += 4) {
        auto it = toUnicode.find(hexValue(hex.substr(i, 4)));
        char32_t u = it == toUnicode.end() ? U'?' : it->second;
        if (u < 0x20) u = U' ';  // the blank glyph maps to a control code
        QString q = QString::fromUcs4(&u, 1);
        text += q.toStdString();
      }
      a = b;
    }
    text += "\n";
  }
  return text;
}

// What the save dialog of a print showed, and the file it was answered with (empty: cancel).
struct SaveAnswer {
  bool shown = false;
  QString title, proposed;
  QStringList filters;
  QWidget* parent = nullptr;
};

[[nodiscard]] std::unique_ptr<QTimer> answerSave(SaveAnswer& seen, const QString& path) {
  return vtest::whenReady([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); },
                          [&seen, path] {
                            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                            if (!dlg) return;
                            seen.shown = true;
                            seen.title = dlg->windowTitle();
                            seen.filters = dlg->nameFilters();
                            seen.parent = dlg->parentWidget();
                            if (!dlg->selectedFiles().isEmpty()) seen.proposed = dlg->selectedFiles().front();
                            if (path.isEmpty()) {
                              dlg->reject();
                              return;
                            }
                            dlg->selectFile(path);
                            static_cast<QDialog*>(dlg)->accept();
                          });
}

std::string readAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = f.readAll();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Where no printer is set up, Print asks the save dialog over the window that asked: a PDF of
// the printout, or under a ".prn" name the text that print to file writes; a cancel is a cancel.
class ReportWithoutPrinter : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "a printer is set up here";
    ASSERT_TRUE(dir_.isValid());
    dir_.setAutoRemove(qEnvironmentVariableIsEmpty("KEEP_PDF"));
    frontEnd_.install(frontend::qt::FrontEnd::Mode::WindowsAndServices);
    ui::Services::headless().reset();
    form_ = platform::com::makeObject<ReportForm>();
    form_->show();
  }
  void TearDown() override {
    if (form_) form_->unload();
    frontEnd_.uninstall();
  }
  velumor::shared::report::PrintOutcome print(const std::string& report) {
    return velumor::shared::report::printReport(form_->ctlAs<ui::CommonDialogControl>("Dlg"),
                                                {"RQ4400 (VELUMOR)", "VR_Data.prn", "RQ4400"},
                                                [&] { return report; });
  }
  QStringList files() const { return QDir(dir_.path()).entryList(QDir::Files); }

  QTemporaryDir dir_;
  frontend::qt::FrontEnd frontEnd_;
  platform::com::Ptr<ReportForm> form_;
};

TEST_F(ReportWithoutPrinter, APdfHoldsTheReport) {
  ScopedLang english("en");
  const QString path = dir_.filePath(QStringLiteral("report.pdf"));
  SaveAnswer seen;
  auto watch = answerSave(seen, path);
  const std::string report = "RQ4400 (VELUMOR) Größe\r\n\r\n\tMeasurement Value:\tDensity\t*\r\n\t" +
                             velumor::shared::report::fillLabel("Device Type:") +
                             "RQ4400 CORIOLIS MASS FLOWMETER, SENSOR AND TRANSMITTER\r\n";
  EXPECT_EQ(print(report), velumor::shared::report::PrintOutcome::Printed);
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.title, QStringLiteral("Print to File ..."));
  EXPECT_EQ(seen.filters,
            (QStringList{QStringLiteral("PDF (*.pdf)"), QStringLiteral("Printer File (*.prn)")}));
  // The report's own name is proposed, so the diagnosis report's PDF does not replace it.
  EXPECT_TRUE(seen.proposed.endsWith(QStringLiteral("/VR_Data.pdf"))) << seen.proposed.toStdString();
  EXPECT_EQ(seen.parent, frontEnd_.window(*form_));
  const std::string pdf = readAll(path);
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  const std::string text = pdfText(pdf);
  EXPECT_NE(text.find("RQ4400 (VELUMOR) Größe"), std::string::npos) << text;
  EXPECT_NE(text.find("Measurement Value:"), std::string::npos) << text;
  EXPECT_NE(text.find("TRANSMITTER"), std::string::npos) << text;  // a long value is continued, not lost
  EXPECT_EQ(files(), QStringList{QStringLiteral("report.pdf")});
  EXPECT_TRUE(ui::Services::headless().requestsOf("printer").empty());
}

TEST_F(ReportWithoutPrinter, APrnNameGetsTheTextAsPrintToFileWritesIt) {
  ScopedLang german("de");
  const QString path = dir_.filePath(QStringLiteral("Bericht.PRN"));
  SaveAnswer seen;
  auto watch = answerSave(seen, path);
  EXPECT_EQ(print("Größe\r\n\tZeile\r\n"), velumor::shared::report::PrintOutcome::Written);
  EXPECT_EQ(seen.title, QStringLiteral("Drucke in Datei ..."));
  EXPECT_EQ(seen.filters.value(1), QStringLiteral("Druckerausgabe (*.prn)"));
  EXPECT_EQ(readAll(path), "Größe\r\n\tZeile\r\n\r\n");
  EXPECT_EQ(files(), QStringList{QStringLiteral("Bericht.PRN")});
}

TEST_F(ReportWithoutPrinter, ACancelBuildsAndWritesNothing) {
  ScopedLang english("en");
  SaveAnswer seen;
  auto watch = answerSave(seen, {});
  bool built = false;
  const auto outcome = velumor::shared::report::printReport(
      form_->ctlAs<ui::CommonDialogControl>("Dlg"), {"RQ4400 (VELUMOR)", "VR_Diag.prn", "RQ4400"}, [&] {
        built = true;
        return std::string("x\r\n");
      });
  EXPECT_EQ(outcome, velumor::shared::report::PrintOutcome::Cancelled);
  EXPECT_TRUE(seen.shown);
  EXPECT_TRUE(seen.proposed.endsWith(QStringLiteral("/VR_Diag.pdf"))) << seen.proposed.toStdString();
  EXPECT_FALSE(built);
  EXPECT_TRUE(files().isEmpty());
  EXPECT_TRUE(frontEnd_.services()->lastPdfPath().isEmpty());
}

// The stored reports on the toolkit's own A4 page and fixed-pitch font: only the rows the
// model's A4 page parts are parted here too.
TEST(ReportOnTheToolkitsA4, OnlyTheRowsPastTheEdgeArePartedOnPaper) {
  frontend::qt::FrontEnd frontEnd;
  frontEnd.install(frontend::qt::FrontEnd::Mode::WindowsAndServices);
  ui::PrinterService& printer = ui::Services::printer();
  const struct {
    const char* file;
    std::vector<std::string> wrapped;
  } reports[] = {
      {VELUMOR_PARAMETER_REPORTS "/VR_Data_en.prn", {"Additional Information:", "Comments:"}},
      {VELUMOR_PARAMETER_REPORTS "/VR_Data_de.prn", {"Zusatzinformation:", "Bemerkungen:"}},
      {VELUMOR_DIAG_REPORTS "/report_en.txt", {"File:"}},
      {VELUMOR_DIAG_REPORTS "/report_de.txt", {"Datei:"}},
  };
  for (const auto& report : reports) {
    SCOPED_TRACE(report.file);
    const std::string text = readAll(QString::fromUtf8(report.file));
    ASSERT_FALSE(text.empty());
    std::vector<std::string> wrapped;
    std::string::size_type at = 0;
    while (at < text.size()) {
      const std::string::size_type end = text.find("\r\n", at);
      const std::string line = text.substr(at, end - at);
      at = end == std::string::npos ? text.size() : end + 2;
      const ui::PrintDocument doc = velumor::shared::report::layoutPages(line + "\r\n", "T", 1, printer);
      if (!doc.pages.empty() && doc.pages.front().size() > 1) {
        const bool row = line.front() == '\t';
        std::string label = line.substr(row ? 1 : 0, 52);
        label.erase(label.find_last_not_of(' ') + 1);
        wrapped.push_back(label);
      }
    }
    EXPECT_EQ(wrapped, report.wrapped);
  }
  frontEnd.uninstall();
}

}  // namespace
