/*
 * Turns support codes into messages and joins class name, message and throw location into the text
 * that what() returns. The CDrlSuppException constructors all end in the one taking a location,
 * which fills m_Message from GetSuppErrorText; a plain CDrlException starts with an empty message.
 * The message is therefore fixed at construction, while what() puts the full text together later,
 * in the mutable m_Composed. Handlers that need the reason should use GetSuppCode, because GetCode
 * gives the same number for every support exception.
 */
#include "foundation/DrlException.h"

namespace KORU::DRL::GENERIC
{

// A null className becomes an empty text, since a std::string must not be built from a null
// pointer. The empty function text makes what() leave out the function part.
CDrlException::CDrlException(const char* className, uint32_t code, const char* file, int32_t line)
    : DRLBaseException(SourceLocation{"", file, line}), m_Code(code), m_ClassName(className ? className : "")
{
}

CDrlException::CDrlException(const char* className, uint32_t code, const SourceLocation& where)
    : DRLBaseException(where), m_Code(code), m_ClassName(className ? className : "")
{
}

CDrlException::CDrlException(const std::string& className, uint32_t code, const SourceLocation& where)
    : DRLBaseException(where), m_Code(code), m_ClassName(className)
{
}

// Although const, this writes m_Composed, so threads that share one exception object must not call
// it at the same time.
const char* CDrlException::what() const noexcept
{
    try
    {
        std::string text = m_ClassName + "::" + m_Message;
        // Line and file appear together or not at all: a line of 0 or -1 means no location, even
        // if a file name is stored.
        if (m_Line >= 1)
        {
            text += " in line " + std::to_string(m_Line) + " of file " + (m_File ? m_File : "");
        }
        // Tested apart from the line, so a function name can appear without line and file.
        if (m_Function && *m_Function)
        {
            text += " in function ";
            text += m_Function;
        }
        // The returned pointer must outlive this call, so the finished text moves into the member;
        // returning the local's characters would leave it dangling.
        m_Composed = std::move(text);
        return m_Composed.c_str();
    }
    catch (...)
    {
        // Only an allocation can fail here; what() must not throw.
        return "CDrlException";
    }
}

namespace
{
// Line -1 and the empty function text make what() end after the message.
const SourceLocation kNoLocation{"", "", -1};
}

// Suits codes whose message takes no argument; code 6 raised this way would read "File  does not
// exist", with a gap where the name belongs.
CDrlSuppException::CDrlSuppException(uint32_t suppCode) : CDrlSuppException(suppCode, std::string())
{
}

CDrlSuppException::CDrlSuppException(uint32_t suppCode, const std::string& argument)
    : CDrlSuppException(suppCode, kNoLocation, argument)
{
}

// Accepts a null argument, which the std::string overload could not be given, and treats it as
// empty.
CDrlSuppException::CDrlSuppException(uint32_t suppCode, const char* argument)
    : CDrlSuppException(suppCode, kNoLocation, std::string(argument ? argument : ""))
{
}

CDrlSuppException::CDrlSuppException(uint32_t suppCode, const SourceLocation& where, const std::string& argument)
    : CDrlException("CDrlSuppException", 0xFFFFFFFFu, where), m_SuppCode(suppCode)
{
    // m_Message belongs to the base class, so it is assigned here and cannot stand in the
    // initialiser list.
    m_Message = GetSuppErrorText(suppCode, argument);
}

// Throwers pass these numbers as their own constants, such as 12, 13 and 15 in CFileHelper, so
// renumbering a case changes the message of every thrower that uses it. Cases that do not mention
// the argument drop it silently.
std::string GetSuppErrorText(uint32_t code, const std::string& a)
{
    switch (code)
    {
    case 0: return "Unknown error";
    // Free text: the argument is the whole message.
    case 1: return a;
    case 2: return "NULL pointer to be dereferenced";
    case 3: return "Read error from file " + a;
    case 4: return "Write error on file " + a;
    case 5: return "File " + a + " exists";
    case 6: return "File " + a + " does not exist";
    case 7: return "Directory " + a + " does not exist";
    case 8: return "'" + a + "' is not a valid directory name";
    case 9: return "'" + a + "' is not a valid drive name";
    case 10: return "'" + a + "' is not a directory";
    case 11: return "Make directory '" + a + "' failed";
    case 12: return "Cannot get information for file/directory '" + a + "'.";
    case 13:
        return "Cannot get information for file/directory '" + a +
               "' -- access denied.\nYou may not have sufficient rights for this file/directory.\n\n"
               "Please check your access rights with your system administrator.";
    case 14: return "Directory '" + a + "' is not empty";
    case 15: return "File '" + a + "' is too large";
    case 16: return "The variant passed to CBinary constructor is not of type VT_ARRAY|VT_UI1";
    case 17: return "The variant passed to CBinary constructor has data pointer NULL";
    case 18: return "The variant passed to CBinary constructor is not of dimension 1";
    case 19: return "The data of variant passed to CBinary constructor is not accessible";
    case 20: return "The data of the CBinary is not accessible";
    case 21: return "Reading from CBinaryReader out of bounds (" + a + ")";
    case 22: return "Reading from CBinaryReader using an invalid storage alignment (32bit/64bit) (" + a + ")";
    case 23: return "Inserting the item read from CBinaryReader into its collection failed (" + a + ")";
    case 24: return "Provided position of the binary out of bounds (" + a + ")";
    case 25: return "Reading wrong CMagicNumber from CBinaryReader (" + a + ")";
    case 26: return "Calling AsString() on an uninitialized CVersionNumber";
    case 27: return "Calling AsLong() on an uninitialized CVersionNumber";
    case 28: return "Calling GetMajorNumber() on an uninitialized CVersionNumber";
    case 29: return "Calling GetMinorNumber() on an uninitialized CVersionNumber";
    case 30: return "Calling operator==() on an uninitialized CVersionNumber";
    case 31: return "Calling operator<<() on an uninitialized CVersionNumber";
    case 32: return "Reading wrong CVersionNumber from CBinaryReader (" + a + ")";
    case 33: return "CRegistryHelper: Cannot connect to registry";
    case 34: return "CRegistryHelper: Cannot create key " + a;
    case 35: return "CRegistryHelper: Cannot open key " + a;
    case 36: return "CRegistryHelper: Cannot get value for key " + a;
    case 37: return "CRegistryHelper: Cannot set value for key" + a;
    case 38: return "CCrypto: Cannot create a Crypto-API context (" + a + ")";
    case 39: return "CCrypto: Cannot retrieve key from context (" + a + ")";
    case 40: return "CCrypto: Cannot create key in context (" + a + ")";
    case 41: return "CCrypto: Cannot create a key of type UNKNOWN (programming error)";
    case 42: return "CCrypto: Cannot decode key from passed data (" + a + ")";
    case 43: return "CCrypto: Cannot export key (" + a + ")";
    case 44: return "CCrypto: Cannot export an non-public key without encrypting it";
    case 45: return "CCrypto: Cannot encrypt data (" + a + ")";
    case 46: return "CCrypto: Cannot decrypt data (" + a + ")";
    case 47: return "CCrypto: Unsupported format for password: " + a;
    case 48: return "Interface: " + a;
    case 49: return "DateTime: Illegal values" + a;
    case 50: return "DateTime: Illegal timezone" + a;
    case 51: return "Using a CMagicNumber that is not initialized.";
    case 52: return "Cannot get disk free information for directory '" + a + "'.";
    // The code is shown as signed, so 0xFFFFFFFF reads "Error code -1 without known error code".
    default: return "Error code " + std::to_string(static_cast<int32_t>(code)) + " without known error code";
    }
}

} // namespace KORU::DRL::GENERIC
