#pragma once
// Calls from other folders into airport units that are not written yet; each
// answers as if the unit had nothing to report.
namespace pending {

// The number of airports the add-on airport scan put in "TBLO" for offline
// learning (none until the scan exists).
int offlineLearningCount();

} // namespace pending
