/*
 * Turns a DeliveryChoice into the renderer's options and output path, and keeps it between runs in
 * an XML properties file. load reads each saved value and replaces any that is out of range or not
 * offered with the struct's default, so a hand-edited file cannot leave the window in an unusable
 * state. save writes every field and flushes at once, since the file has no delayed save.
 */
#include "deliver/DeliveryChoice.h"

#include "delivery/Standards.h"

namespace tavrin::deliver
{
namespace
{
// Bounds the saved target is clamped to, in LUFS: a stored -60 loads as -50.
constexpr double kLowestTarget = -50.0, kHighestTarget = -5.0;
// Bounds for the saved true-peak ceiling in dBTP: a stored 2 loads as 0.
constexpr double kLowestCeiling = -20.0, kHighestCeiling = 0.0;

juce::PropertiesFile::Options storeOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "settings";
    options.folderName = "tavrinq7s-deliver";
    options.filenameSuffix = ".xml";
    options.osxLibrarySubFolder = "Application Support";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1; // saved by save()
    return options;
}
} // namespace

bool DeliveryChoice::isLossy() const
{
    return format == "mp3" || format == "m4a" || format == "opus";
}

const juce::StringArray& outputFormats()
{
    static const juce::StringArray formats { "wav", "flac", "mp3", "m4a", "opus" };
    return formats;
}

const juce::Array<int>& bitrates()
{
    static const juce::Array<int> kbps { 64, 96, 128, 160, 192, 256, 320 };
    return kbps;
}

juce::File outputFor (const juce::File& input, const DeliveryChoice& choice)
{
    return choice.outputFolder.getChildFile (input.getFileNameWithoutExtension() + "." + choice.format);
}

render::RenderOptions optionsFor (const DeliveryChoice& choice)
{
    render::RenderOptions options;
    options.quiet = true;
    // When the name is a known standard, the choice's own target and ceiling are not copied; only
    // an empty or unknown name passes them on.
    options.standard = render::findStandard (choice.standard);
    if (options.standard == nullptr)
    {
        options.targetLufs = choice.targetLufs;
        options.ceilingDbtp = choice.ceilingDbtp;
    }
    options.presets.presetName = choice.preset;
    // Lossless formats leave the bitrate at the options' default.
    if (choice.isLossy())
        options.bitrateKbps = choice.bitrateKbps;
    return options;
}

juce::File SettingsStore::defaultFile()
{
    return storeOptions().getDefaultFile();
}

SettingsStore::SettingsStore (const juce::File& file)
    : properties (std::make_unique<juce::PropertiesFile> (file, storeOptions()))
{
}

DeliveryChoice SettingsStore::load() const
{
    DeliveryChoice c;
    auto& p = *properties;
    c.standard = p.getValue ("standard", c.standard);
    // An empty name is kept, because it selects the custom target and ceiling; only a non-empty
    // name the renderer does not know reverts to the default standard.
    if (c.standard.isNotEmpty() && render::findStandard (c.standard) == nullptr)
        c.standard = DeliveryChoice().standard;
    c.targetLufs = juce::jlimit (kLowestTarget, kHighestTarget, p.getDoubleValue ("target", c.targetLufs));
    c.ceilingDbtp = juce::jlimit (kLowestCeiling, kHighestCeiling, p.getDoubleValue ("ceiling", c.ceilingDbtp));
    c.preset = p.getValue ("preset");
    const auto folder = p.getValue ("outputFolder");
    // A missing or relative saved folder falls back to the user's music folder.
    c.outputFolder = juce::File::isAbsolutePath (folder) ? juce::File (folder)
                                                         : juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    const auto format = p.getValue ("format", c.format);
    c.format = outputFormats().contains (format) ? format : c.format;
    const int kbps = p.getIntValue ("bitrate", c.bitrateKbps);
    // Only an exact listed value survives: a saved 150 becomes the default 128.
    c.bitrateKbps = bitrates().contains (kbps) ? kbps : c.bitrateKbps;
    return c;
}

void SettingsStore::save (const DeliveryChoice& c)
{
    auto& p = *properties;
    p.setValue ("standard", c.standard);
    p.setValue ("target", c.targetLufs);
    p.setValue ("ceiling", c.ceilingDbtp);
    p.setValue ("preset", c.preset);
    p.setValue ("outputFolder", c.outputFolder.getFullPathName());
    p.setValue ("format", c.format);
    p.setValue ("bitrate", c.bitrateKbps);
    // Writes now, because the options turn delayed saving off.
    p.saveIfNeeded();
}
} // namespace tavrin::deliver
