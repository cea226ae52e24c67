/*
 * Runs registrar scripts against the registry and reads back the keys they leave.
 * RunRegistrarScript takes the script, the texts for its %NAME% placeholders and a flag: true
 * registers, false unregisters. The same script serves both directions, so the tests look at what
 * each modifier does in either one. Malformed scripts must be refused before anything is written.
 */
#include "ComTestSupport.h"

#include "platform/com/Registrar.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace KORU::PLATFORM;
using KORU::COMTEST::KeyExists;
using KORU::COMTEST::ReadString;
using KORU::COMTEST::WriteString;

namespace
{

// Adds nothing to its base; it gives the tests their suite name and MalformedScripts a fixture to
// derive from.
class Registrar : public KORU::COMTEST::ScratchRegistry
{
};

// Koru.Thing.1 is a plain key, NoRemove keeps CLSID when unregistering, and ForceRemove clears an
// existing key before writing it. An entry with val names a value of the enclosing key; without
// it, the entry is a sub-key and the text after the equals sign is its default value. The letters
// s, d and b stand for text, number and bytes.
const char* const kScript = R"(
HKCR
{
    Koru.Thing.1 = s 'Thing Class'
    {
        CLSID = s '{11111111-2222-3333-4444-555555555555}'
    }
    NoRemove CLSID
    {
        ForceRemove {11111111-2222-3333-4444-555555555555} = s 'Thing Class'
        {
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            'Counter' = d '0x10'
            Bytes = b '00FF10'
        }
    }
}
)";

TEST_F(Registrar, RegistrationWritesAndUnregistrationRemovesTheKeys)
{
    ASSERT_EQ(RunRegistrarScript(kScript, {{"MODULE", "/opt/koru/libthing.so"}}, true), S_OK);
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, "Koru.Thing.1"), "Thing Class");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, "Koru.Thing.1\\CLSID"), "{11111111-2222-3333-4444-555555555555}");
    const std::string server = "CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32";
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, server), "/opt/koru/libthing.so");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, server, "ThreadingModel"), "Apartment");

    HKEY key = nullptr;
    // Counter has no val in the script, so it is a key and its number is the default value, read
    // below with a null name. The text '0x10' is taken as hexadecimal, which gives 16.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, "CLSID\\{11111111-2222-3333-4444-555555555555}\\Counter", 0,
                           KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD type = 0, value = 0, size = sizeof value;
    ASSERT_EQ(RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, 16u);

    // Something of another server below the key that is kept.
    WriteString(HKEY_CLASSES_ROOT, "CLSID\\{99999999-2222-3333-4444-555555555555}", nullptr, "other");

    ASSERT_EQ(RunRegistrarScript(kScript, {{"MODULE", "/opt/koru/libthing.so"}}, false), S_OK);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "Koru.Thing.1"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "CLSID\\{11111111-2222-3333-4444-555555555555}"));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "CLSID"));
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, "CLSID\\{99999999-2222-3333-4444-555555555555}"), "other");

    // Removing what is gone already succeeds.
    EXPECT_EQ(RunRegistrarScript(kScript, {{"MODULE", "/opt/koru/libthing.so"}}, false), S_OK);
}

TEST_F(Registrar, ForceRemoveReplacesAndPlainKeysKeepForeignSubKeys)
{
    // Both keys exist before registration. Stale lies below a ForceRemove key and must vanish;
    // Foreign lies below a plain key and must stay.
    WriteString(HKEY_CLASSES_ROOT, "CLSID\\{11111111-2222-3333-4444-555555555555}\\Stale", nullptr, "old");
    WriteString(HKEY_CLASSES_ROOT, "Koru.Thing.1\\Foreign", nullptr, "kept");
    ASSERT_EQ(RunRegistrarScript(kScript, {{"MODULE", "/m.so"}}, true), S_OK);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "CLSID\\{11111111-2222-3333-4444-555555555555}\\Stale"));

    ASSERT_EQ(RunRegistrarScript(kScript, {{"MODULE", "/m.so"}}, false), S_OK);
    // Unregistering takes away the sub-key the script wrote, but Koru.Thing.1 itself has to remain
    // because Foreign is still below it.
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "Koru.Thing.1\\CLSID"));
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, "Koru.Thing.1\\Foreign"), "kept");
}

TEST_F(Registrar, DeleteRemovesOnRegistrationOnly)
{
    WriteString(HKEY_CURRENT_USER, "Software\\Old\\Deep", nullptr, "x");
    const char* script = "HKCU { NoRemove Software { Delete Old } }";
    ASSERT_EQ(RunRegistrarScript(script, {}, true), S_OK);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\Old"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software"));
    // Running it the other way has nothing to delete and must still succeed, and NoRemove keeps
    // Software.
    ASSERT_EQ(RunRegistrarScript(script, {}, false), S_OK);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software"));
}

TEST_F(Registrar, ReplacedTextsCannotChangeTheScript)
{
    // The text holds a quote, braces, an assignment and a percent sign. If it were pasted into the
    // script before parsing, it would end the string early and open entries of its own.
    const std::string path = "/tmp/it's } { odd ' = s 'x' %";
    const char* script = "HKCU { Koru = s 'a' { Path = s '%P%' } Name = s '100%%' }";
    ASSERT_EQ(RunRegistrarScript(script, {{"P", path}}, true), S_OK);
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, "Koru\\Path"), path);
    // A doubled percent sign stands for a single one, so '100%%' is stored as 100%.
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, "Name"), "100%");
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "x"));
}

class MalformedScripts : public Registrar, public ::testing::WithParamInterface<const char*>
{
};

// First is absent even where its own entry is complete and the error comes later, as in the script
// with the unterminated string. So the whole script has to be parsed before the first key is
// written.
TEST_P(MalformedScripts, WriteNothing)
{
    EXPECT_EQ(RunRegistrarScript(GetParam(), {{"MODULE", "/m.so"}}, true), DISP_E_EXCEPTION);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "First"));
}

// Among the errors are an unclosed brace and one too many, an unknown placeholder, a lone percent
// sign, an unknown type letter and an unknown root. '12x' is not a number, 'ABC' has an odd count
// of hexadecimal digits, 'a\\b' reaches the parser as a key name with one backslash, and the last
// script has a val without a name.
INSTANTIATE_TEST_SUITE_P(Registrar, MalformedScripts,
                         ::testing::Values("HKCR { First = s 'a' } HKCR { Second = s 'unterminated }",
                                           "HKCR { First = s 'a' { Inner }", "HKCR { First = s '%UNKNOWN%' }",
                                           "HKCR { First = s '50%' }", "HKCR { First = q 'a' }",
                                           "HKCR { First = d '12x' }", "HKCR { First = b 'ABC' }",
                                           "HKCR { First { 'a\\b' } }", "HKXX { First }",
                                           "HKCR { First = s 'a' } }", "HKCR { First { val = s 'a' } }"));

} // namespace
