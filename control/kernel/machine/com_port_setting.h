#pragma once
// The device a serial port number stands for, read through the machine's
// settings ([SerialPorts] "COM<n>"; without an entry the platform default).
// Every part of the program that opens a numbered port names it this way.

#include <string>

std::string settings_com_port_device(int port);
