// Money and shares are written one way on every screen, by the functions of
// src/format.ts; this rule refuses turning a number into text anywhere else.
// Its option `allow` names, file by file, the functions that write what is
// neither money nor a share (a count of units, a score, an input's value).
import path from 'node:path';

const numberMethods = new Set(['toFixed', 'toLocaleString']);

const isIntlNumberFormat = (callee) =>
  callee.type === 'MemberExpression' && callee.object.type === 'Identifier' && callee.object.name === 'Intl' && callee.property.name === 'NumberFormat';

const endsWithDollar = (node) => node.type === 'Literal' && typeof node.value === 'string' && node.value.endsWith('$');

/** The name of the innermost named function around `node`, if any. */
function enclosingName(ancestors) {
  for (let i = ancestors.length - 1; i >= 0; i--) {
    const node = ancestors[i];
    if (node.type === 'FunctionDeclaration' && node.id) return node.id.name;
    if (node.type !== 'FunctionExpression' && node.type !== 'ArrowFunctionExpression') continue;
    const parent = ancestors[i - 1];
    if (parent?.type === 'VariableDeclarator' && parent.id.type === 'Identifier') return parent.id.name;
    if ((parent?.type === 'Property' || parent?.type === 'MethodDefinition') && parent.key.type === 'Identifier') return parent.key.name;
  }
  return null;
}

export const numberTextRule = {
  meta: {
    type: 'problem',
    docs: { description: 'Numbers are written as text only by the functions of src/format.ts.' },
    schema: [
      {
        type: 'object',
        properties: { allow: { type: 'object', additionalProperties: { type: 'array', items: { type: 'string' } } } },
        additionalProperties: false,
      },
    ],
    messages: { handMade: '{{what}} outside src/format.ts: write money and shares with its functions.' },
  },
  create(context) {
    const file = path.relative(context.cwd, context.filename).split(path.sep).join('/');
    const allowed = new Set(context.options[0]?.allow?.[file] ?? []);
    const report = (node, what) => {
      if (allowed.has(enclosingName(context.sourceCode.getAncestors(node)))) return;
      context.report({ node, messageId: 'handMade', data: { what } });
    };
    const intl = (node) => {
      if (isIntlNumberFormat(node.callee)) report(node, 'Intl.NumberFormat');
    };
    return {
      CallExpression(node) {
        const { callee } = node;
        if (callee.type === 'MemberExpression' && !callee.computed && numberMethods.has(callee.property.name)) report(node, `.${callee.property.name}()`);
        intl(node);
      },
      NewExpression: intl,
      BinaryExpression(node) {
        if (node.operator === '+' && endsWithDollar(node.left)) report(node, 'A "$" joined to a figure');
      },
      TemplateLiteral(node) {
        if (node.quasis.some((q) => !q.tail && q.value.cooked?.endsWith('$'))) report(node, 'A "$" written before a figure');
      },
    };
  },
};
