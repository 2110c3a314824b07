/*
 * Walks each ranged parameter of the processor and compares it with the PARAM children of the
 * incoming tree. An existing child has its value normalised; if there is none, a child holding the
 * live value is appended.
 */
#include "ParameterChildren.h"

#include <cmath>

namespace tavrin
{
void addMissingParameterChildren (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state)
{
    static const juce::Identifier paramType { "PARAM" }, idProperty { "id" }, valueProperty { "value" };

    for (auto* p : state.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr)
            continue;
        const auto& id = ranged->getParameterID();
        const float current = state.getRawParameterValue (id)->load();

        bool present = false;
        for (auto child : tree)
        {
            if (! child.hasType (paramType) || child.getProperty (idProperty).toString() != id)
                continue;
            present = true;
            const float value = (float) child.getProperty (valueProperty);
            // The round trip through 0..1 clamps and snaps: for a parameter ranged 0..24, a stored
            // 30 comes back as 24.
            child.setProperty (valueProperty, std::isfinite (value) ? ranged->convertFrom0to1 (ranged->convertTo0to1 (value)) : current,
                               nullptr);
        }
        if (present)
            continue;

        juce::ValueTree child (paramType);
        child.setProperty (idProperty, id, nullptr);
        child.setProperty (valueProperty, current, nullptr);
        tree.appendChild (child, nullptr);
    }
}
} // namespace tavrin
