/*
 * Tests how the game language is chosen, from a name and from the code in lang.xml. getLanguage
 * keeps its decision for the process once it has read a well-formed file, even one with an unknown
 * code. A file that is absent, malformed or too large gives English for that call only, and the
 * next call tries again. The tests tell the two apart by writing a second file and asking once
 * more.
 */
#include "core/Language.h"

#include "core/Log.h"
#include "core/Memory.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NameCase {
    const char* text;
    s32 language;
};

// Three-letter and full names match in any case; everything else, including the two-letter "it",
// an empty string and null, falls back to English.
const NameCase kNameCases[] = {
    {"german", kLanguageGerman},   {"Swe", kLanguageSwedish},          {"", kLanguageEnglish},
    {"FRE", kLanguageFrench},      {"u.s. english", kLanguageEnglish}, {"Dutch", kLanguageDutch},
    {"spanish", kLanguageSpanish}, {"it", kLanguageEnglish},           {nullptr, kLanguageEnglish},
};

class LanguageFromName : public testing::TestWithParam<NameCase> {};

TEST_P(LanguageFromName, MatchesShortThenLongNamesIgnoringCase)
{
    EXPECT_EQ(languageFromName(GetParam().text), GetParam().language);
}

INSTANTIATE_TEST_SUITE_P(Names, LanguageFromName, testing::ValuesIn(kNameCases));

class LanguageFile : public testing::Test {
protected:
    // The decision is global, so it is cleared before each test and again afterwards to keep it
    // from reaching other tests.
    void SetUp() override { resetLanguage(); }
    void TearDown() override { resetLanguage(); }

    void writeLanguage(const char* code)
    {
        writeWholeFile(folder.file("lang.xml"), std::string("<Language code=\"") + code + "\"/>");
    }

    TempDir folder;
};

TEST_F(LanguageFile, CodeIsReadIgnoringCase)
{
    writeLanguage("SPA");
    EXPECT_EQ(getLanguage(), kLanguageSpanish);
}

TEST_F(LanguageFile, UnknownCodeDecidesEnglishOnce)
{
    writeLanguage("abc");
    EXPECT_EQ(getLanguage(), kLanguageEnglish);
    writeLanguage("ger");
    EXPECT_EQ(getLanguage(), kLanguageEnglish); // decided: the file is not read again
}

TEST_F(LanguageFile, WithoutTheFileEveryCallTriesAgain)
{
    EXPECT_EQ(getLanguage(), kLanguageEnglish);
    writeLanguage("dut");
    EXPECT_EQ(getLanguage(), kLanguageDutch);
}

TEST_F(LanguageFile, MalformedFileIsTriedAgain)
{
    // The element is never closed, so the German code in it must not be used.
    writeWholeFile(folder.file("lang.xml"), "<Language code=\"ger\">");
    EXPECT_EQ(getLanguage(), kLanguageEnglish);
    writeLanguage("ita");
    EXPECT_EQ(getLanguage(), kLanguageItalian);
}

std::string g_logged;

// The hook is given only the text, so what it gathers goes into a global.
void keepLog(const char* text)
{
    g_logged += text;
}

TEST_F(LanguageFile, AnOversizedFileIsRefusedByNameAndTriedAgain)
{
    // The XML is well formed and names German, so its size of over 3 MiB is the only ground for
    // refusing it.
    writeWholeFile(folder.file("lang.xml"),
                   "<Language code=\"ger\" note=\"" + std::string(3 * 1024 * 1024, 'n') + "\"/>");
    g_logged.clear();
    setLogHook(keepLog);
    EXPECT_EQ(getLanguage(), kLanguageEnglish);
    setLogHook(nullptr);
    EXPECT_NE(g_logged.find("lang.xml: larger than"), std::string::npos) << g_logged;
    writeLanguage("ita");
    EXPECT_EQ(getLanguage(), kLanguageItalian);
}

TEST_F(LanguageFile, WindowTitleIsANewCopyEachCall)
{
    writeLanguage("swe");
    char* first = getWindowTitle();
    char* second = getWindowTitle();
    EXPECT_STREQ(first, "Brolkhaven");
    EXPECT_STREQ(second, "Brolkhaven");
    // Compares addresses: each call allocates its own copy, which the caller releases with
    // memFree.
    EXPECT_NE(first, second);
    EXPECT_EQ(getLanguage(), kLanguageSwedish);
    memFree(first);
    memFree(second);
}

} // namespace
