/*
 * Keeps the list of living handlers, in which construction and destruction enter and remove each
 * one.
 */
#include "CMessageHandler.h"

#include <algorithm>

#include "CMessageSender.h"

std::vector<CMessageHandler*> CMessageHandler::sMessageHandlers;
uint64_t CMessageHandler::sNextSerial = 1;

CMessageHandler::CMessageHandler() : mSerial(sNextSerial++) { sMessageHandlers.push_back(this); }

CMessageHandler::~CMessageHandler() {
  sMessageHandlers.erase(std::remove(sMessageHandlers.begin(), sMessageHandlers.end(), this), sMessageHandlers.end());
  // Queued messages hold plain pointers, which would dangle once the handler is gone.
  if (CMessageSender* queue = CMessageSender::GetCurrentSender()) queue->RemoveMessagesFor(this);
}

bool CMessageHandler::IsRegistered(const CMessageHandler* handler, uint64_t serial) {
  // The pointer passed in may be dead, so it is compared but not followed; the serial is read from
  // the registered entry.
  auto it = std::find(sMessageHandlers.begin(), sMessageHandlers.end(), handler);
  return it != sMessageHandlers.end() && (*it)->mSerial == serial;
}
