#pragma once
#include "platform/db/connection.h"

#include <QObject>

namespace plover {

// Plover's training-register module: its connection DB4. (The register itself joins it with the
// training window.)
class TDM4 : public QObject {
    Q_OBJECT
public:
    explicit TDM4(QObject* parent = nullptr);
    ~TDM4() override;

    platform::Connection DB4{QStringLiteral("DB4")};
};

extern TDM4* DM4;

} // namespace plover
