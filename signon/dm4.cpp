/*
 * Holds connection DB4, closing it and clearing global DM4 on destruction.
 */
#include "signon/dm4.h"

namespace plover {

TDM4* DM4 = nullptr;

TDM4::TDM4(QObject* parent) : QObject(parent) {}

TDM4::~TDM4()
{
    DB4.close();
    if (DM4 == this)
        DM4 = nullptr;
}

} // namespace plover
