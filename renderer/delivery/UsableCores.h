#pragma once

namespace tavrin::render
{
// The cores this process may run on: its affinity mask where the system has one (a cluster task
// pinned to a share of the node), else every core; at least 1.
int usableCores();
} // namespace tavrin::render
