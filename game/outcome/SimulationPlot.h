#pragma once

#include <string>

#include "game/outcome/Simulation.h"

// An SVG picture for a designer: the distribution of win per bet on a log scale, and the
// running RTP against paid spins.
std::string simulationPlotSvg(const SimulationResult& result, const std::string& title);

// `text` with <, >, & and " written as entities, for SVG and HTML text and attributes.
std::string escapeMarkup(const std::string& text);
