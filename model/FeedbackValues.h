#pragma once

namespace tavrin
{
// Values computed late in a step and read by earlier stages at the next step. Everything that
// crosses a step boundary backwards lives here, so the data flow stays visible.
struct FeedbackValues
{
};
} // namespace tavrin
