/*
 * Holds the fixed table of delivery standards and the lookup and listings built from it, all
 * iterating the same static vector.
 */
#include "delivery/Standards.h"

namespace tavrin::render
{
const std::vector<DeliveryStandard>& deliveryStandards()
{
    // Built once on first call; the pointers findStandard returns point into it and stay valid for
    // the rest of the program.
    static const std::vector<DeliveryStandard> standards {
        { "ebu-r128", "EBU R 128", -23.0, -1.0, std::nullopt, "broadcast" },
        { "ebu-r128-s1", "EBU R 128 s1", -23.0, -1.0, -18.0, "short-form: adverts, trailers, promos" },
        { "atsc-a85", "ATSC A/85", -24.0, -2.0, std::nullopt, "US broadcast (LKFS = LUFS)" },
        { "aes-td1004", "AES TD1004", -18.0, -1.0, std::nullopt, "streaming; the middle of its -16 to -20 range" },
        { "podcast", "podcast/spoken word", -16.0, -1.0, std::nullopt, "podcasts and spoken word" },
        { "music-streaming", "music streaming", -14.0, -1.0, std::nullopt, "music streaming services" },
        { "mono-spoken-word", "mono spoken word", -19.0, -1.0, std::nullopt,
          "a mono file plays on two speakers: 3 dB under -16" },
    };
    return standards;
}

const DeliveryStandard* findStandard (const juce::String& name)
{
    // The first entry whose name or title matches, ignoring case, wins.
    for (const auto& s : deliveryStandards())
        if (name.equalsIgnoreCase (s.name) || name.equalsIgnoreCase (s.title))
            return &s;
    return nullptr;
}

juce::String standardNames()
{
    juce::StringArray names;
    for (const auto& s : deliveryStandards())
        names.add (s.name);
    return names.joinIntoString (", ");
}

juce::String standardListText()
{
    // Levels print with no decimals, so -23.0 becomes "-23".
    auto figure = [] (double v) { return juce::String (v, 0); };
    juce::String text;
    // Columns are padded to 18, 21, 10 and 10 characters; paddedRight never cuts a longer value,
    // which would shift the rest of its line.
    text << juce::String ("NAME").paddedRight (' ', 18) << juce::String ("STANDARD").paddedRight (' ', 21)
         << juce::String ("TARGET").paddedRight (' ', 10) << juce::String ("CEILING").paddedRight (' ', 10) << "NOTE\n";
    for (const auto& s : deliveryStandards())
    {
        auto note = juce::String (s.note);
        // Only ebu-r128-s1 sets one here, so its note gains "; short-term at most -18 LUFS".
        if (s.maxShortTermLufs)
            note << "; short-term at most " << figure (*s.maxShortTermLufs) << " LUFS";
        text << juce::String (s.name).paddedRight (' ', 18) << juce::String (s.title).paddedRight (' ', 21)
             << (figure (s.targetLufs) + " LUFS").paddedRight (' ', 10) << (figure (s.ceilingDbtp) + " dBTP").paddedRight (' ', 10)
             << note << "\n";
    }
    return text;
}
} // namespace tavrin::render
