// The assignment service's interface: every record and enumeration it exchanges and their
// mapping to and from XML.
#pragma once

#include "assignment_api/AssignmentRecords.h"
#include "assignment_api/ClaimRecords.h"
#include "assignment_api/Enumerations.h"
#include "assignment_api/Remotable.h"
#include "assignment_api/ServiceNamespaces.h"
#include "assignment_api/XSValues.h"
#include "assignment_api/XmlMapping.h"
