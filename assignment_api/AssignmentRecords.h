// The records of the assignment API namespace: assignments, their summaries and counts, the
// status updates, and the request and response of each service operation.
#pragma once

#include "assignment_api/ClaimRecords.h"

namespace assignment {

/// The loss of a claim summary (the full claim's loss is a LossType).
class loss : public TRegistered<loss> {
public:
    static const RecordInfo& typeInfo();

    TXSDate date;
    std::unique_ptr<::assignment::AddressType> address;
};

class claimSummary : public TRegistered<claimSummary> {
public:
    static const RecordInfo& typeInfo();

    std::string claim_num;
    std::string file_num;
    Optional<std::string> catastrophe_num;
    std::unique_ptr<::assignment::loss> loss;
    std::unique_ptr<::assignment::ContactType> contact;
};

class assignedBy : public TRegistered<assignedBy> {
public:
    static const RecordInfo& typeInfo();

    std::int64_t id = 0;
    std::string userName;
    std::string firstName;
    std::string middleName;
    std::string lastName;
    std::string companyName;
    std::string email;
    std::unique_ptr<::assignment::PhoneNumberType> phone;
};

class assignment : public TRegistered<assignment> {
public:
    static const RecordInfo& typeInfo();

    std::int64_t id = 0;
    AssignmentType type_{};
    AssignmentStatus status{};
    TXSDateTime assignedDate;
    std::unique_ptr<::assignment::assignedBy> assignedBy;
    Optional<std::unique_ptr<::assignment::claimSummary>> claimSummary;
    /// Written in the claim schema namespace, unlike its siblings.
    Optional<std::unique_ptr<::assignment::claim>> claim;
};

class assignmentCount : public TRegistered<assignmentCount> {
public:
    static const RecordInfo& typeInfo();

    AssignmentType type_{};
    AssignmentStatus status{};
    std::int64_t count = 0;
};

class AssignmentUpdateType : public TRegistered<AssignmentUpdateType> {
public:
    static const RecordInfo& typeInfo();

    std::int64_t id = 0;
    AssignmentStatus status{};
    Optional<std::string> comments;
};

// The request and response of each operation: the SOAP Body's child, named by the class.

class GetPendingAssignmentsRequest : public TWrapper<GetPendingAssignmentsRequest> {
public:
    static const RecordInfo& typeInfo();
};

class GetPendingAssignmentsResponse : public TWrapper<GetPendingAssignmentsResponse> {
public:
    static const RecordInfo& typeInfo();

    List<::assignment::assignment> assignment;
};

class GetPendingAssignmentsCountRequest : public TWrapper<GetPendingAssignmentsCountRequest> {
public:
    static const RecordInfo& typeInfo();
};

class GetPendingAssignmentsCountResponse : public TWrapper<GetPendingAssignmentsCountResponse> {
public:
    static const RecordInfo& typeInfo();

    List<::assignment::assignmentCount> assignmentCount;
};

class UpdatePendingAssignmentsRequest : public TWrapper<UpdatePendingAssignmentsRequest> {
public:
    static const RecordInfo& typeInfo();

    List<::assignment::AssignmentUpdateType> assignmentUpdate;
};

class UpdatePendingAssignmentsResponse : public TWrapper<UpdatePendingAssignmentsResponse> {
public:
    static const RecordInfo& typeInfo();

    List<::assignment::assignment> assignment;
};

class GetAssignmentRequest : public TWrapper<GetAssignmentRequest> {
public:
    static const RecordInfo& typeInfo();

    std::int64_t assignment_id = 0;
};

class GetAssignmentResponse : public TWrapper<GetAssignmentResponse> {
public:
    static const RecordInfo& typeInfo();

    std::unique_ptr<::assignment::assignment> assignment;
};

} // namespace assignment
