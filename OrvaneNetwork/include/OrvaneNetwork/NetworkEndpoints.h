// The TCP and UDP endpoint kinds: they can be created, listed and destroyed through the
// network engine and have no operation of their own yet.
#pragma once

#include "OrvaneNetwork/NetworkEndpoint.h"

class CNetworkClientTCP : public CNetworkEndpoint {
 public:
  using CNetworkEndpoint::CNetworkEndpoint;
};
class CNetworkServerTCP : public CNetworkEndpoint {
 public:
  using CNetworkEndpoint::CNetworkEndpoint;
};
class CNetworkClientUDP : public CNetworkEndpoint {
 public:
  using CNetworkEndpoint::CNetworkEndpoint;
};
class CNetworkServerUDP : public CNetworkEndpoint {
 public:
  using CNetworkEndpoint::CNetworkEndpoint;
};

// Their operating-system classes.
class CNetworkClientTCPOS : public CNetworkClientTCP {
 public:
  using CNetworkClientTCP::CNetworkClientTCP;
};
class CNetworkServerTCPOS : public CNetworkServerTCP {
 public:
  using CNetworkServerTCP::CNetworkServerTCP;
};
class CNetworkClientUDPOS : public CNetworkClientUDP {
 public:
  using CNetworkClientUDP::CNetworkClientUDP;
};
class CNetworkServerUDPOS : public CNetworkServerUDP {
 public:
  using CNetworkServerUDP::CNetworkServerUDP;
};
