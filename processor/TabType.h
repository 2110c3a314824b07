#pragma once

namespace tavrin
{
// The editor tab a levels meter belongs to.
enum tab_type : int
{
    processingTab = 0,
    loudnessTab = 1
};
} // namespace tavrin
