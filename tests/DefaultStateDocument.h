#pragma once

#include <string>

// The state document of the plug-in with every parameter at its default.
inline const std::string kDefaultDocument =
    R"({"params":[{"name":"Mixer Enabled","value":1.0},{"name":"Tape Enabled","value":1.0},)"
    R"({"name":"Mixer Hiss","value":1.0},{"name":"Tape Hiss","value":1.0},{"name":"Input Gain","value":0.0},)"
    R"({"name":"High Shelf Gain","value":0.0},{"name":"Peak Gain","value":0.0},)"
    R"({"name":"Peak Frequency","value":1000.0},{"name":"Low Shelf Gain","value":0.0},)"
    R"({"name":"Tape Speed","value":0.0},{"name":"Tape Type","value":0.0},{"name":"Output Gain","value":0.0},)"
    R"({"name":"Oversampling","value":3.0},{"name":"Gain Compensation","value":1.0},)"
    R"({"name":"Routing","value":0.0},{"name":"Link","value":0.0}],"version":"1.0.1"})";
