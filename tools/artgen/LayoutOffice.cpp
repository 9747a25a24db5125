#include "Layout.h"

// The office's coordinates: drawn by OfficeArt.cpp and written to "office.json" and "office_note.json"
// from these same values.
namespace artgen
{
R officePhoneWide() { return { 500, 548, 206, 136 }; }
R officePhoneBody() { return { 420, 140, 1060, 760 }; }

const std::vector<PhoneKeyDef>& officePhoneKeys()
{
    static const std::vector<PhoneKeyDef> keys { { "support", "SUPPORT" }, { "bug", "REPORT A BUG" }, { "website", "WEBSITE" },
                                                 { "manual", "MANUAL" }, { "whatsnew", "WHAT'S NEW" } };
    return keys;
}

R officeKeyRow (int i) { return { 820, 300.0f + (float) i * 104.0f, 560, 84 }; }
R officeKeyCap (int i) { return { 836, 312.0f + (float) i * 104.0f, 96, 60 }; }
R officeRedLamp() { return { 560, 230, 34, 34 }; }
R officeGreenLamp() { return { 620, 230, 34, 34 }; }
R officeDeskNote() { return { 704, 560, 70, 70 }; }
R officeCloseNote() { return { 560, 150, 780, 780 }; }
} // namespace artgen
