// Every record a command takes or answers with, under the interface name the
// back end gives it, for the generated command declarations.
export type * from './hostRecords';
export type { DataSource } from './records';
