/*
 * Converts the live tone settings to and from an XML document and stores that document as preset
 * files. Writing and reading walk the same field order and attribute table, so each field is read
 * from the attribute it was written to. Loading parses the file and checks its root before it
 * touches the settings, then passes every value through a range check on its way in. The metronome
 * travels as a child element that only the file methods handle.
 */
#include "core/ToneState.h"

#include "core/MetronomeEngine.h"
#include "core/SafeXml.h"
#include "engine/ToneParams.h"

#include <cmath>

namespace vant
{
namespace
{
bool isWindowFileName (const juce::String& name)
{
    return name.equalsIgnoreCase ("standalone-window") || name.equalsIgnoreCase ("plugin-window");
}

bool hasToneRoot (const juce::XmlElement* root)
{
    // Accepts the null that a failed parse leaves, so callers can pass the result straight in.
    return root != nullptr && root->getTagName().equalsIgnoreCase ("Vantoro");
}

// The value a document gives for one field, by the field's row: default, range and kind.
double readField (const juce::XmlElement& doc, const ToneTableRow& row)
{
    const auto range = attributeRange (row);

    if (row.hostKind == HostKind::choice) // the two mode settings: whole 0..3
    {
        const double v = xmlDoubleAttribute (doc, row.attribute, (double) row.fieldDefault);
        // Unlike the other fields, a non-finite value gives the low end here, not the default.
        // Fractions are cut, not rounded: 2.9 becomes 2.
        if (! std::isfinite (v) || v < (double) range.low)
            return (double) range.low;
        return std::trunc (std::min (v, (double) range.high));
    }

    if (row.field == ToneField::delayShortTimeMs)
    {
        // Documents written before the short time existed take it from their delay time.
        const auto& longRow = toneRow (ToneField::delayTimeMs);
        // The older delay time is clamped to the short time's range, so a longer one becomes that
        // range's high end.
        const double fallback = ToneState::readClamped (doc, longRow.attribute, (double) row.fieldDefault,
                                                        (double) range.low, (double) range.high);
        return ToneState::readClamped (doc, row.attribute, fallback, (double) range.low, (double) range.high);
    }

    const double v = ToneState::readClamped (doc, row.attribute, (double) row.fieldDefault, (double) range.low,
                                             (double) range.high);
    // Exactly 0.5 counts as off.
    if (row.type == FieldType::boolField)
        return v > 0.5 ? 1.0 : 0.0;
    return v;
}
} // namespace

bool ToneState::isReservedName (const juce::String& name)
{
    return name.equalsIgnoreCase ("last") || isWindowFileName (name);
}

juce::Array<juce::File> ToneState::listPresets (const juce::File& folder)
{
    juce::Array<juce::File> tones;
    if (folder == juce::File() || ! folder.isDirectory())
        return tones;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.xml"))
    {
        // Tested before parsing, so reserved files are skipped without being read.
        if (isReservedName (file.getFileNameWithoutExtension()))
            continue;
        const auto root = parseSafeXmlFile (file);
        if (hasToneRoot (root.get()))
            tones.add (file);
    }
    return tones;
}

std::unique_ptr<juce::XmlElement> ToneState::toXml (const ToneParams& params)
{
    auto doc = std::make_unique<juce::XmlElement> ("Vantoro");
    for (auto field : toneDocumentOrder)
        writeNumber (*doc, toneRow (field).attribute, (double) params.get (field));
    return doc;
}

void ToneState::applyXml (const juce::XmlElement& doc, ToneParams& params)
{
    for (auto field : toneDocumentOrder)
    {
        const auto value = (float) readField (doc, toneRow (field));
        params.set (field, value);
        // The correction flag and the tone responses switch together, as the "EQ fix" button sets them.
        if (field == ToneField::correctionOn)
            params.set (ToneField::toneIrOn, value);
    }
    // Comes after the loop so that a hold value read from the document cannot remain set.
    params.set (ToneField::delayHold, 0.0f);
}

bool ToneState::savePreset (const ToneParams& params, const MetronomeEngine& metronome, const juce::File& file)
{
    // Only the window names are refused. "last" is hidden from the list but can still be written
    // here.
    if (file == juce::File() || isWindowFileName (file.getFileNameWithoutExtension()))
        return false;

    auto doc = toXml (params);
    // The document takes ownership of the released element and deletes it with itself.
    doc->addChildElement (metronome.toXml().release());
    // JUCE writes through a temporary file that replaces the target only after a complete write.
    return doc->writeTo (file, juce::XmlElement::TextFormat());
}

bool ToneState::loadPreset (ToneParams& params, MetronomeEngine& metronome, const juce::File& file)
{
    if (file == juce::File() || ! file.existsAsFile())
        return false;

    const auto root = parseSafeXmlFile (file);
    if (! hasToneRoot (root.get()))
        return false;

    applyXml (*root, params);
    // Only the first matching child is applied; without one the metronome keeps its current
    // settings.
    for (auto* child : root->getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase ("Metronome"))
        {
            metronome.fromXml (*child);
            break;
        }
    }
    return true;
}

void ToneState::writeNumber (juce::XmlElement& element, const juce::String& name, double value)
{
    element.setAttribute (name, value);
}

double ToneState::readClamped (const juce::XmlElement& element, const juce::String& name, double fallback,
                               double low, double high)
{
    double v = xmlDoubleAttribute (element, name, fallback);
    // Must come before the clamp, because NaN fails both of its comparisons and would pass through
    // unchanged. The fallback is clamped as well.
    if (! std::isfinite (v))
        v = fallback;
    return juce::jlimit (low, high, v);
}
} // namespace vant
