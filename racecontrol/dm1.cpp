#include "racecontrol/dm1.h"

TDM1* DM1 = nullptr;

TDM1::TDM1(QObject* parent) : QObject(parent) {}

TDM1::~TDM1() = default;
