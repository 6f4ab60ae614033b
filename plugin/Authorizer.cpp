#include "plugin/Authorizer.h"

Authorizer::Authorizer() : mNoFallback(false) {}

Authorizer::~Authorizer() = default;

void Authorizer::DocumentOpened(PDDoc doc)
{
    mDocumentMap.Insert(doc);
}

void Authorizer::DocumentClosed(PDDoc doc)
{
    if (mDocumentMap.Exists(doc))
        mDocumentMap.Remove(doc);
}
