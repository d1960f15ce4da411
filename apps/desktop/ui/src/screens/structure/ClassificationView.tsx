import { useDroppable } from '@dnd-kit/core';
import { useState } from 'react';
import { byValueDescending, categoryShares, type CategoryNode, type TypeNode } from '../../categories/groupings';
import { formatCount, formatDollars, formatDollarsCents, formatPercent, uncategorizedKey } from '../../format';
import { CapitalDropZone } from './CapitalDropZone';
import { dropTargetId, type DropTarget } from './drops';
import { InlineEdit } from './InlineEdit';
import type { StructureScreenState } from './screenState';
import { symbolChips, type ChipFactory } from './SymbolChip';
import { TextPromptDialog } from './TextPromptDialog';
import './classification.css';

interface Props {
  state: StructureScreenState;
  explicitCategories: readonly string[];
  accountRows: number;
  keyLabel: string;
}


function InvestmentTypeZone({
  category,
  investmentType,
  typeData,
  state,
  chip,
}: {
  category: string;
  investmentType: string;
  typeData: TypeNode;
  state: StructureScreenState;
  chip: ChipFactory;
}) {
  const target: DropTarget = { kind: 'category', category, type: investmentType };
  const { setNodeRef, isOver } = useDroppable({ id: dropTargetId(target), data: target });
  const [editing, setEditing] = useState(false);
  const removable = typeData.symbols.length === 0;
  const actions = state.categoryActions;
  return (
    <div ref={setNodeRef} className={`type-zone${isOver ? ' type-zone--over' : ''}`}>
      <div className="type-zone__head">
        <InlineEdit
          value={investmentType}
          isEditing={editing}
          setIsEditing={setEditing}
          onSave={(next) => actions.editInvestmentType(category, investmentType, next)}
        />
        <button
          type="button"
          className={removable ? 'type-zone__remove' : 'type-zone__remove type-zone__remove--locked'}
          disabled={!removable}
          title={removable ? 'Remove this investment type' : 'Cannot remove - symbols still in this type'}
          aria-label={`Remove ${investmentType} from ${category}`}
          onClick={(e) => {
            e.stopPropagation();
            actions.removeInvestmentType(category, investmentType);
          }}
        >
          ✕
        </button>
      </div>
      <div className="type-zone__chips">
        {typeData.symbols.map((symbol) =>
          chip(symbol, {
            onRemove: () => actions.uncategorizeSymbol(symbol),
            removeTitle: `Remove ${symbol} from category`,
            removeLabel: `Remove ${symbol} from ${category}: ${investmentType}`,
          }),
        )}
      </div>
    </div>
  );
}

function CategoryGroupRows({
  category,
  catIdx,
  data,
  percentage,
  typeShares,
  isExplicit,
  state,
  chip,
}: {
  category: string;
  catIdx: number;
  data: CategoryNode;
  percentage: number;
  typeShares: ReadonlyMap<string, number>;
  isExplicit: boolean;
  state: StructureScreenState;
  chip: ChipFactory;
}) {
  const target: DropTarget = { kind: 'category', category, type: null };
  const { setNodeRef, isOver } = useDroppable({ id: dropTargetId(target), data: target });
  const [editing, setEditing] = useState(false);
  const expanded = !!state.expandedCategories[category];
  const stripe = catIdx % 2 === 0 ? 'row-even' : 'row-odd';
  const actions = state.categoryActions;
  return (
    <>
      <tr
        ref={setNodeRef}
        className={`category-group-start ${stripe}${isOver ? ' category-row--over' : ''}`}
        onClick={(e) => {
          if ((e.target as HTMLElement).closest('[data-symbol-chip]') || editing) return;
          state.setExpandedCategories((c) => ({ ...c, [category]: !c[category] }));
        }}
      >
        <td>
          <button
            type="button"
            className="row-toggle"
            aria-expanded={expanded}
            aria-label={category}
            onClick={(e) => {
              e.stopPropagation();
              state.setExpandedCategories((c) => ({ ...c, [category]: !c[category] }));
            }}
          >
            <span className="category-caret">{expanded ? '▼' : '▶'}</span>
          </button>
          <InlineEdit
            value={category}
            isEditing={editing}
            setIsEditing={setEditing}
            allowEdit={expanded}
            onSave={(next) => actions.editCategory(category, next)}
          />
          {isExplicit && data.count === 0 && (
            <button
              type="button"
              className="category-delete"
              title="Delete empty category"
              aria-label={`Delete category ${category}`}
              onClick={(e) => {
                e.stopPropagation();
                void actions.deleteCategory(category);
              }}
            >
              ×
            </button>
          )}
        </td>
        <td className="numeric">{formatDollarsCents(data.value)}</td>
        <td className="numeric">{formatPercent(percentage)}</td>
        <td className="numeric">{formatCount(data.count)}</td>
      </tr>
      {expanded &&
        byValueDescending(data.types).map(([type, typeData]) => (
          <tr key={type} className={stripe}>
            <td>
              <InvestmentTypeZone category={category} investmentType={type} typeData={typeData} state={state} chip={chip} />
            </td>
            <td className="numeric">{formatDollarsCents(typeData.value)}</td>
            <td className="numeric">{formatPercent(typeShares.get(type) ?? 0)}</td>
            <td className="numeric">{formatCount(typeData.count)}</td>
          </tr>
        ))}
      {expanded && (
        <tr className={stripe}>
          <td>
            <button
              type="button"
              className="zarn-btn zarn-btn--add-subtype"
              onClick={(e) => {
                e.stopPropagation();
                actions.addInvestmentType(category);
              }}
            >
              + Add sub-type
            </button>
          </td>
          <td />
          <td />
          <td />
        </tr>
      )}
    </>
  );
}

export function ClassificationView({ state, explicitCategories, accountRows, keyLabel }: Props) {
  const total = state.portfolioTotal;
  const chip = symbolChips(state);

  const categories = byValueDescending(state.tree).filter(([name]) => name !== uncategorizedKey);
  const shares = categoryShares(state.tree, total, state.capital.pending);
  const actions = state.categoryActions;
  return (
    <>
      {categories.length > 0 ? (
        <table className="zarn-table categories">
          <thead>
            <tr>
              <th>CATEGORY</th>
              <th>VALUE</th>
              <th>% OF PORTFOLIO</th>
              <th>HOLDINGS</th>
            </tr>
          </thead>
          <tbody>
            {categories.map(([name, data], catIdx) => (
              <CategoryGroupRows
                key={name}
                category={name}
                catIdx={catIdx}
                data={data}
                percentage={shares.categories.get(name) ?? 0}
                typeShares={shares.types.get(name) ?? new Map<string, number>()}
                isExplicit={explicitCategories.includes(name)}
                state={state}
                chip={chip}
              />
            ))}
          </tbody>
          <tfoot>
            {state.capital.pending !== 0 && (
              <tr className="categories-pending">
                <td>Pending activity</td>
                <td className="numeric">{formatDollarsCents(state.capital.pending)}</td>
                <td className="numeric">{formatPercent(shares.pending)}</td>
                <td className="numeric">—</td>
              </tr>
            )}
            <tr className="categories-total">
              <td>Total</td>
              <td className="numeric">{formatDollarsCents(total)}</td>
              <td className="numeric">100.0%</td>
              <td className="numeric">{formatCount(accountRows)}</td>
            </tr>
          </tfoot>
        </table>
      ) : (
        <p className="structure-hint">No categories yet — drag symbols into a category to begin.</p>
      )}
      <button type="button" className="zarn-btn zarn-btn--primary zarn-btn--sm new-category-btn" onClick={() => actions.setNewCategoryPromptOpen(true)}>
        + New category
      </button>
      <CapitalDropZone
        title="Uncategorized Capital"
        portfolioTotal={total}
        items={state.uncategorized}
        percent={shares.categories.get(uncategorizedKey) ?? 0}
        emptyCopy="All symbols are categorized."
        target={{ kind: 'uncategorize' }}
        renderChip={(item) => (
          <span key={item.symbol} className="zone-item">
            {chip(item.symbol)}
            <span className="chip-value">{formatDollars(item.value)}</span>
          </span>
        )}
      />
      <p className="structure-hint">Drag symbols between categories to recategorize. {keyLabel}+Click to multi-select.</p>
      <TextPromptDialog
        isOpen={actions.typePrompt.isOpen}
        title="Enter new investment type name"
        placeholder="e.g., Tech Stock, Dividend, etc."
        onSubmit={actions.submitInvestmentType}
        onCancel={actions.closeTypePrompt}
      />
      <TextPromptDialog
        isOpen={actions.newCategoryPromptOpen}
        title="New category"
        placeholder="e.g., Infrastructure, AI Platforms"
        onSubmit={(name) => void actions.createCategory(name)}
        onCancel={() => actions.setNewCategoryPromptOpen(false)}
      />
    </>
  );
}
