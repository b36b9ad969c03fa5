export { FW, FM, SM, JSON_CONTENT, accountHeader, developerHeader } from './headers';
export { endpoints, type Endpoint } from './endpoints';
export { serviceRequest, serviceUrl, answerObject, outcomeError, type ServiceOutcome, type ServiceRequestInit, type BodyReading } from './serviceRequest';
