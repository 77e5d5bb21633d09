#pragma once

#include <vector>

#include <pugixml.hpp>

#include "core/check/project_check.h"
#include "core/comm/par_gen_check.h"
#include "core/comm/par_gen_file.h"
#include "core/dali/dali_checks.h"
#include "core/i18n/ui_strings.h"

namespace qm::check {

// The silent readings: where the windows show one value and the converter gets
// another, each a problem naming both. Warnings unless the window does not show the
// value at all (severity Info).
//
// ParGen.xml (`doc` the file; nothing when it is missing): every element whose field
// of the parameter block differs from what the window's `values` compile to, the
// element's own text or "missing" with what the window shows and what the converter
// gets; elements the window's checks already refuse (`window_problems`) are left to
// those errors, and the gateway octets count only while the window uses the gateway.
void Add_Par_Gen_Readings(const pugi::xml_document* doc, const ParGenValues& values,
                          const std::vector<ParGenProblem>& window_problems, const UiStrings& strings,
                          ProjectCheck& check);

// The DALI files as the tables were read from them (their kept documents):
// - each device whose flag word differs from what its row compiles to; a
//   _DIMMING_MODE that sets the start-break flag is information;
// - each saved rule the window ticks that the converter leaves out (an Enable other
//   than "Y" and "N"), the Event of an enabled rule that gives an event code
//   (information), a blank Num Bytes of an enabled sensor rule (one byte);
// - each function row in use with a blank Channel that a ticked rule or a Next
//   Function names: it compiles as DALI Channel 0.
// `ticked`: Read_Ticked_Rules of tables.rules.
void Add_Dali_Readings(const dali::DaliCells& tables, const std::vector<dali::TickedRule>& ticked,
                       const UiStrings& strings, ProjectCheck& check);

}  // namespace qm::check
