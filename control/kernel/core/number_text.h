#pragma once
// Numbers a person reads (a run's distance, a tool's diameter): as "%g"
// gives them, except that a value below 1e9 is never written in exponent
// form - "1653824" rather than "1.65382e+06", "0.00005" rather than
// "5e-05". Texts a program reads back (settings files) keep plain "%g".

#include <string>

std::string readable_number(double value);
