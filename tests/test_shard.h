#pragma once

#include <QByteArray>
#include <QList>

// A long table may run as several programs at once (tests/CMakeLists.txt, SHARDS):
// CORVALLE_TEST_SHARD=K/N gives this one every N-th row from the K-th. Without it a program runs
// every row.
class TTestShard {
public:
  TTestShard() {
    const QList<QByteArray> lParts = qgetenv("CORVALLE_TEST_SHARD").split('/');
    if (lParts.size() == 2 && lParts[0].toInt() >= 1 && lParts[0].toInt() <= lParts[1].toInt()) {
      FShard = lParts[0].toInt() - 1;
      FShards = lParts[1].toInt();
    }
  }

  // Whether the table's next row is this program's.
  bool TakesNextRow() { return FRow++ % FShards == FShard; }

private:
  int FShard = 0;
  int FShards = 1;
  int FRow = 0;
};
