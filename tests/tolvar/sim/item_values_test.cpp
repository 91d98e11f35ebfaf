// How the host converts item values: packed ASCII, octets, display texts, user input.
#include "tolvar/sim/item_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/com/hex.h"
#include "tolvar/sim/dd/device_data.h"

namespace {

using namespace tolvar::sim;
using platform::com::ByteArray;
using platform::com::Variant;

const tolvar::dd::DeviceData& device() {
  static const auto data = [] {
    auto loaded = tolvar::dd::loadDeviceData(TOLVAR_SIM_DEVICE_FILE);
    if (!loaded) throw std::runtime_error(loaded.text());
    return std::make_shared<tolvar::dd::DeviceData>(std::move(loaded).value());
  }();
  return *data;
}

TEST(PackedAscii, PacksFourCharactersIntoThreeOctetsMostSignificantFirst) {
  EXPECT_EQ(platform::com::hexOctets(packAscii("ABCD", 0)), "04 20 C4");
  EXPECT_EQ(packAscii("abcd", 0), packAscii("ABCD", 0)) << "letters fold to upper case";
  EXPECT_EQ(packAscii("AB", 8).size(), 6u) << "padded with blanks to the length";
  EXPECT_EQ(unpackAscii(packAscii("AB", 8)), "AB") << "trailing blanks are dropped";
  EXPECT_EQ(unpackAscii(packAscii("A B-1", 8)), "A B-1");
  EXPECT_EQ(unpackAscii(packAscii("A~", 4)), "A?") << "characters outside the six-bit set";
  EXPECT_EQ(unpackAscii({0x04, 0x20}), "") << "a part group holds no whole character";
  EXPECT_TRUE(fitsPackedAscii("FT-101"));
  EXPECT_TRUE(fitsPackedAscii("ft-101"));
  EXPECT_FALSE(fitsPackedAscii("FT~1"));
}

TEST(Octets, HexTextAndItsParse) {
  EXPECT_EQ(platform::com::hexOctets(std::vector<uint8_t>{0x04, 0x20, 0xC4}), "04 20 C4");
  EXPECT_EQ(parseHex("04 20 c4"), (std::vector<uint8_t>{0x04, 0x20, 0xC4}));
  EXPECT_EQ(parseHex(""), std::vector<uint8_t>{});
  EXPECT_FALSE(parseHex("4 20"));
  EXPECT_FALSE(parseHex("0G"));
  EXPECT_FALSE(parseHex("0420"));
}

// The description with its German texts, as a German session loads it.
const tolvar::dd::DeviceData& germanDevice() {
  static const auto data = [] {
    auto loaded = tolvar::dd::loadDeviceData(TOLVAR_SIM_DEVICE_FILE, "de");
    if (!loaded) throw std::runtime_error(loaded.text());
    return std::make_shared<tolvar::dd::DeviceData>(std::move(loaded).value());
  }();
  return *data;
}

TEST(DisplayText, AResponseIsToldInTheSessionsLanguage) {
  const struct {
    bool germanTexts;  // the description as loaded
    uint16_t lang;
    std::vector<uint8_t> octets;
    const char* shown;
  } cases[] = {
      {false, 1033, {3, 0x40}, "Passed parameter too large (3), device status 40"},
      {true, 1031, {3, 0x08}, "Übergebener Parameter zu groß (3), Gerätestatus 08"},
      {false, 1033, {0x81, 0x00}, "Communication error (129), device status 00"},
      {true, 1031, {0x81, 0x00}, "Kommunikationsfehler (129), Gerätestatus 00"},
      {false, 1033, {8}, "Response code (8)"},
      {true, 1031, {8, 0x10}, "Antwortcode (8), Gerätestatus 10"},
      {true, 1031, {0}, "Erfolgreich (0)"},
  };
  for (const auto& c : cases) {
    const auto& data = c.germanTexts ? germanDevice() : device();
    const auto* def = data.findVariable("&&Record_Response&&HART_COMMAND_000_READ");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(displayText(data, *def, Variant(ByteArray{1, c.octets}), c.lang), c.shown);
  }
}

TEST(DisplayText, ResponsesShowTheirCodeAndDeviceStatus) {
  const auto* def = device().findVariable("&&Record_Response&&HART_COMMAND_000_READ");
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(displayText(device(), *def, Variant(ByteArray{1, {3, 0x40}})),
            "Passed parameter too large (3), device status 40");
  EXPECT_EQ(displayText(device(), *def, Variant(ByteArray{1, {0x81, 0x00}})),
            "Communication error (129), device status 00");
  const auto* bytes = device().findVariable("ADD_TRANSMITTER_STATE_ERROR");
  EXPECT_EQ(displayText(device(), *bytes, Variant(ByteArray{0, {1, 0, 0xFF}})), "01 00 FF");
}

TEST(DisplayText, EnumerationsBitsAndUnknownValues) {
  const auto* units = device().findVariable("UNITS_QM");
  EXPECT_EQ(displayText(device(), *units, Variant(73.0)), "kg/s");
  EXPECT_EQ(displayText(device(), *units, Variant(74.5)), "74.5") << "no entry: the number";
  const auto* status = device().findVariable("LastFieldDeviceStatus");
  EXPECT_EQ(displayText(device(), *status, Variant(0x48 * 1.0)),
            "Primary variable analog output fixed, Configuration changed");
  const auto* fixed = device().findVariable("PRIMARY_FIXED_CURRENT");
  EXPECT_EQ(displayText(device(), *fixed, Variant(12.0)), "12.000");
  EXPECT_EQ(displayText(device(), *fixed, Variant(std::string("n/a"))), "n/a");
}

TEST(UserInput, IsCheckedAgainstTheItem) {
  const auto* address = device().findVariable("INSTRUMENT_ADDRESS");
  EXPECT_FALSE(valueFromUserText(device(), *address, "1.5")) << "a whole number is needed";
  EXPECT_FALSE(valueFromUserText(device(), *address, "64")) << "0 to 63";
  auto ok = valueFromUserText(device(), *address, " 12 ");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->toDouble(), 12.0);
  const auto* units = device().findVariable("UNITS_QM");
  EXPECT_FALSE(valueFromUserNumber(device(), *units, 1.0));
  EXPECT_EQ(valueFromUserText(device(), *units, "kg/h")->toDouble(), 75.0);
  EXPECT_EQ(valueFromUserText(device(), *units, "75")->toDouble(), 75.0);
  const auto* adjust = device().findVariable("ADJUST");
  EXPECT_EQ(valueFromUserText(device(), *adjust, "TRUE")->type(), platform::com::VarType::Boolean);
  EXPECT_FALSE(valueFromUserText(device(), *adjust, "maybe"));
  const auto* date = device().findVariable("DATE_ALL");
  EXPECT_TRUE(valueFromUserText(device(), *date, "2024-02-29"));
  EXPECT_FALSE(valueFromUserText(device(), *date, "2023-02-29"));
  EXPECT_FALSE(valueFromUserText(device(), *date, "1899-12-31"));
  const auto* state = device().findVariable("ADD_TRANSMITTER_STATE_ERROR");
  auto octets = valueFromUserText(device(), *state, "01 02 03");
  ASSERT_TRUE(octets);
  EXPECT_EQ(octets->byteArray().lowerBound, 0);
  EXPECT_FALSE(valueFromUserText(device(), *state, "01 02")) << "three octets";
}

}  // namespace

namespace {

constexpr uint16_t kGerman = 1031;
constexpr uint16_t kEnglish = 1033;

TEST(UserText, GermanFieldsShowTheDecimalCommaAndItemsKeepThePoint) {
  const auto* fixed = device().findVariable("PRIMARY_FIXED_CURRENT");
  const auto* units = device().findVariable("UNITS_QM");
  const auto* tag = device().findVariable("TAG");
  EXPECT_EQ(userText(device(), *fixed, Variant(998.805), kGerman), "998,805");
  EXPECT_EQ(userText(device(), *fixed, Variant(998.805), kEnglish), "998.805");
  EXPECT_EQ(displayText(device(), *fixed, Variant(998.805)), "998.805") << "what views and scripts read";
  EXPECT_EQ(userText(device(), *units, Variant(73.0), kGerman), "kg/s");
  EXPECT_EQ(userText(device(), *tag, Variant(std::string("FT.101")), kGerman), "FT.101")
      << "texts stay as they are";
}

TEST(UserInput, TakesEitherDecimalMarkInEveryLanguage) {
  const auto* damping = device().findVariable("DAMPING_VALUE");
  for (uint16_t lang : {kGerman, kEnglish})
    for (const char* typed : {"2,5", "2.5", " 2,5 "}) {
      auto v = valueFromUserText(device(), *damping, typed, lang);
      ASSERT_TRUE(v) << typed << ": " << v.text();
      EXPECT_EQ(v->toDouble(), 2.5) << typed;
    }
  EXPECT_FALSE(valueFromUserText(device(), *damping, "1.234,5", kGerman)) << "no grouping marks";
  EXPECT_EQ(valueFromUserText(device(), *damping, "2,500", kGerman)->toDouble(), 2.5);
  EXPECT_EQ(valueFromUserText(device(), *damping, "2.500", kEnglish)->toDouble(), 2.5);
  const auto* address = device().findVariable("INSTRUMENT_ADDRESS");
  EXPECT_FALSE(valueFromUserText(device(), *address, "1,5", kGerman)) << "a whole number is needed";
}

// The smallest numbers a float holds are taken as they are; a Double item takes smaller ones.
TEST(UserInput, ASinglePrecisionItemTakesWhatAFloatHolds) {
  const auto* damping = device().findVariable("DAMPING_VALUE");
  for (const char* typed : {"1.5e-45", "1e-40", "0", "-0"}) {
    const auto v = valueFromUserText(device(), *damping, typed);
    EXPECT_TRUE(v) << typed << ": " << v.text();
  }
  EXPECT_FALSE(valueFromUserText(device(), *damping, "5e-46")) << "rounds to 0 as a float";
  const auto* totalizer = device().findVariable("TOTALIZER_QM_F_SET_VALUE");
  EXPECT_TRUE(valueFromUserText(device(), *totalizer, "1e-50")) << "a Double holds it";
}

TEST(UserInput, ARefusalSaysWhyInTheSessionsLanguageWithTheRangeOrLength) {
  const struct {
    const char* item;
    const char* typed;
    uint16_t lang;
    const char* message;
  } cases[] = {
      {"CURRENT_OUTPUT_1_LOW_ALARM_LIMIT_VALUE", "5", kEnglish,
       "Output 1: low alarm current: 5 is outside the allowed range (3.5 to 4)"},
      {"CURRENT_OUTPUT_1_LOW_ALARM_LIMIT_VALUE", "5", kGerman,
       "Output 1: low alarm current: 5 liegt außerhalb des erlaubten Bereichs (3,5 bis 4)"},
      {"CURRENT_OUTPUT_1_LOW_ALARM_LIMIT_VALUE", "abc", kGerman,
       "Output 1: low alarm current: \"abc\" ist keine Zahl (erlaubt: 3,5 bis 4)"},
      {"CURRENT_OUTPUT_1_UPP_DENSITY_LIMIT_VALUE", "99999999", kEnglish,
       "Output 1: density at 20 mA: 99999999 is outside the allowed range (0 to 5000)"},
      {"QM_MAXIMUM_VALUE", "-1", kGerman,
       "Mass flow at 20 mA: -1 liegt außerhalb des erlaubten Bereichs (mindestens 0)"},
      {"DAMPING_VALUE", "1e400", kEnglish, "Damping: 1e400 is outside the allowed range (0 to 60)"},
      {"TAG", "FT-101-LONG-NAME", kEnglish, "Tag: at most 8 characters (16 given)"},
      {"TAG", "FT-101-LONG-NAME", kGerman, "Tag: höchstens 8 Zeichen (16 eingegeben)"},
      {"UNITS_QM", "furlongs", kGerman, "Mass flow unit: \"furlongs\" ist keine der Auswahlmöglichkeiten"},
      // A mark that is not the session's decimal mark, before exactly three digits.
      {"QM_MAXIMUM_VALUE", "30,000", kEnglish,
       "Mass flow at 20 mA: \"30,000\" is not taken: \",\" could be a thousands separator. The decimal mark "
       "is "
       "\".\"; write thousands without a separator."},
      {"QM_MAXIMUM_VALUE", "30.000", kGerman,
       "Mass flow at 20 mA: \"30.000\" wird nicht angenommen: \".\" könnte ein Tausendertrennzeichen sein. "
       "Das "
       "Dezimalzeichen ist \",\"; Tausender ohne Trennzeichen schreiben."},
      {"DAMPING_VALUE", "1,500", kEnglish,
       "Damping: \"1,500\" is not taken: \",\" could be a thousands separator. The decimal mark is \".\"; "
       "write "
       "thousands without a separator."},
      {"INSTRUMENT_ADDRESS", "1.000", kGerman,
       "Polling address: \"1.000\" wird nicht angenommen: \".\" könnte ein Tausendertrennzeichen sein. Das "
       "Dezimalzeichen ist \",\"; Tausender ohne Trennzeichen schreiben."},
      // Single precision holds nothing nearer 0 than about 1.4E-45 but 0, nothing beyond 3.4E+38.
      {"PRIMARY_FIXED_CURRENT", "1E-50", kEnglish,
       "Fixed loop current: 1E-50 is too near 0 for a single-precision number and would be stored as 0 (the "
       "smallest other than 0 is 1.401298E-45)"},
      {"PRIMARY_FIXED_CURRENT", "7e-46", kGerman,
       "Fixed loop current: 7E-46 liegt zu nah an 0 für eine Zahl einfacher Genauigkeit und würde als 0 "
       "gespeichert (die kleinste außer 0 ist 1,401298E-45)"},
      {"PRIMARY_FIXED_CURRENT", "-1e-400", kEnglish,
       "Fixed loop current: -1e-400 is too near 0 for a single-precision number and would be stored as 0 "
       "(the "
       "smallest other than 0 is 1.401298E-45)"},
      {"QM_MAXIMUM_VALUE", "3.5E+38", kEnglish,
       "Mass flow at 20 mA: 3.5E+38 is too large for a single-precision number (at most 3.402823E+38)"},
      {"QM_MAXIMUM_VALUE", "1e400", kGerman,
       "Mass flow at 20 mA: 1e400 ist zu groß für eine Zahl einfacher Genauigkeit (höchstens 3,402823E+38)"},
      {"PRIMARY_FIXED_CURRENT", "-3,5E38", kGerman,
       "Fixed loop current: -3,5E+38 ist zu groß für eine Zahl einfacher Genauigkeit (höchstens "
       "3,402823E+38)"},
      // A described limit on the side the number leaves refuses it first.
      {"QM_MAXIMUM_VALUE", "-3.5E+38", kEnglish,
       "Mass flow at 20 mA: -3.5E+38 is outside the allowed range (at least 0)"},
      {"CURRENT_OUTPUT_1_LOW_ALARM_LIMIT_VALUE", "1e-50", kEnglish,
       "Output 1: low alarm current: 1E-50 is outside the allowed range (3.5 to 4)"},
      {"CURRENT_OUTPUT_1_LOW_ALARM_LIMIT_VALUE", "1e-400", kEnglish,
       "Output 1: low alarm current: 1e-400 is outside the allowed range (3.5 to 4)"},
      // Double precision beyond what it holds, either way.
      {"TOTALIZER_QM_R_SET_VALUE", "1e-400", kEnglish,
       "Mass totalizer reverse: 1e-400 is too near 0 for a double-precision number and would be stored as 0 "
       "(the "
       "smallest other than 0 is 4.94065645841247E-324)"},
      {"TOTALIZER_QM_R_SET_VALUE", "-1e400", kEnglish,
       "Mass totalizer reverse: -1e400 is too large for a double-precision number (at most "
       "1.79769313486232E+308)"},
      // Damping's range (0 to 60) holds these, single precision does not: they would be 0.
      {"DAMPING_VALUE", "1E-50", kEnglish,
       "Damping: 1E-50 is too near 0 for a single-precision number and would be stored as 0 (the smallest "
       "other than 0 is 1.401298E-45)"},
      {"QMAX_METER_TUBE_VALUE", "3.5e38", kEnglish,
       "Maximum flow of the meter tube: 3.5E+38 is too large for a single-precision number (at most "
       "3.402823E+38)"},
  };
  for (const auto& c : cases) {
    const auto* def = device().findVariable(c.item);
    ASSERT_NE(def, nullptr) << c.item;
    const auto refused = valueFromUserText(device(), *def, c.typed, c.lang);
    EXPECT_FALSE(refused) << c.item << " " << c.typed;
    EXPECT_EQ(refused.reason(), tolvar::Reason::InvalidArgument) << c.item;
    EXPECT_EQ(refused.text(), c.message);
  }
}

// The smallest a Single holds other than 0 is 2^-149; half of it and less become 0 when stored.
TEST(UserInput, SinglePrecisionFieldsTakeWhatASingleHoldsOtherThanZero) {
  const auto* fixed = device().findVariable("PRIMARY_FIXED_CURRENT");
  const double smallest = std::ldexp(1.0, -149);
  for (double n : {smallest, -smallest, smallest * 0.5000001, 1.2e-38, 3.4028234e38, -3.4028234e38, 0.0}) {
    const auto v = valueFromUserNumber(device(), *fixed, n);
    ASSERT_TRUE(v) << n << ": " << v.text();
    EXPECT_EQ(v->toDouble(), n) << "stored as given";
  }
  for (double n : {smallest * 0.5, -smallest * 0.5, 1e-50, 3.4028236e38, -1e300})
    EXPECT_FALSE(valueFromUserNumber(device(), *fixed, n)) << n;
  // A Double item holds what a Double holds.
  const auto* total = device().findVariable("TOTALIZER_QM_R_SET_VALUE");
  EXPECT_TRUE(valueFromUserNumber(device(), *total, 1e-50));
  EXPECT_TRUE(valueFromUserNumber(device(), *total, 1e300));
}

// A field the user knows by its label on the page ("TAG-Nummer:") is named so, whatever the
// description calls its item; a field without such a name keeps the item's label.
TEST(UserInput, ARefusalNamesTheFieldAsThePageDoes) {
  const struct {
    const char* item;
    const char* typed;
    const char* field;
    const char* message;
  } cases[] = {
      {"TAG", "FT-101-LONG-NAME", "TAG-Nummer", "TAG-Nummer: höchstens 8 Zeichen (16 eingegeben)"},
      {"TAG", "FT~1", "TAG-Nummer",
       "TAG-Nummer: nur Großbuchstaben, Ziffern, Leerzeichen und Satzzeichen passen"},
      {"TAG", "FT-101-LONG-NAME", "", "Meßstellenname: höchstens 8 Zeichen (16 eingegeben)"},
      {"DAMPING_VALUE", "abc", "Dämpfung", "Dämpfung: \"abc\" ist keine Zahl (erlaubt: 0 bis 60)"},
      {"DAMPING_VALUE", "61", "Dämpfung", "Dämpfung: 61 liegt außerhalb des erlaubten Bereichs (0 bis 60)"},
      {"INSTRUMENT_ADDRESS", "1,5", "Adresse", "Adresse: eine ganze Zahl ist nötig (erlaubt: 0 bis 63)"},
      {"UNITS_QM", "furlongs", "Massedurchfluß",
       "Massedurchfluß: \"furlongs\" ist keine der Auswahlmöglichkeiten"},
      {"DATE_ALL", "2023-02-29", "Datum", "Datum: ein Datum wird JJJJ-MM-TT geschrieben (1900 bis 2155)"},
  };
  for (const auto& c : cases) {
    const auto* def = germanDevice().findVariable(c.item);
    ASSERT_NE(def, nullptr) << c.item;
    const auto refused = valueFromUserText(germanDevice(), *def, c.typed, kGerman, c.field);
    EXPECT_FALSE(refused) << c.item << " " << c.typed;
    EXPECT_EQ(refused.text(), c.message);
  }
  // A number given to a text item goes the text's way and keeps the field's name.
  const auto* tag = germanDevice().findVariable("TAG");
  EXPECT_EQ(valueFromUserNumber(germanDevice(), *tag, 123456789, kGerman, "TAG-Nummer").text(),
            "TAG-Nummer: höchstens 8 Zeichen (9 eingegeben)");
}

// A refusal quotes the entry, so a field's note carried all of a 100,000-character entry. It
// quotes the start only, never half a character, and says the whole of a short one.
TEST(UserInput, ARefusalQuotesOnlyTheStartOfALongEntry) {
  const std::string huge = "\xc3\xa4" + std::string(100000, 'x');  // a two-octet character first
  const struct {
    const char* item;
    std::string shortEntry;
  } cases[] = {
      {"INSTRUMENT_ADDRESS", "abc"},  // a number field
      {"UNITS_QM", "furlongs"},       // a choice
      {"ADJUST", "maybe"},            // True or False
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    const auto* def = device().findVariable(c.item);
    ASSERT_NE(def, nullptr);
    const auto whole = valueFromUserText(device(), *def, c.shortEntry);
    ASSERT_FALSE(whole);
    EXPECT_NE(whole.text().find("\"" + c.shortEntry + "\""), std::string::npos) << whole.text();
    const auto cut = valueFromUserText(device(), *def, huge);
    ASSERT_FALSE(cut);
    EXPECT_LT(cut.text().size(), 400u);
    EXPECT_NE(cut.text().find("\"\xc3\xa4xxx"), std::string::npos) << cut.text();
    EXPECT_NE(cut.text().find("x...\""), std::string::npos) << cut.text();
    const std::string german = valueFromUserText(device(), *def, huge, 1031).text();
    EXPECT_LT(german.size(), 400u);
    EXPECT_NE(german.find("x...\""), std::string::npos) << german;
  }
}

}  // namespace
