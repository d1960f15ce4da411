// Where a browser run writes its screenshots and traces: the folder CTest
// names for each spec, else one the checkout ignores.
export const e2eOut = process.env.ZARN_E2E_OUT ?? 'test-results';
