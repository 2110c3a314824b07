/*
 * Splits text at spaces, joining the first two of exactly three words into one line.
 */
#include "StringWords.h"

juce::StringArray getStringWords (const juce::String& text)
{
    juce::StringArray words;
    words.addTokens (text, " ", "");

    if (words.size() == 3)
        return { words[0] + " " + words[1], words[2] };

    return words;
}
